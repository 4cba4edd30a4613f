#pragma once

#include <cstddef>

namespace machine {

// The largest number of bytes one medium may unpack into memory, all its
// steps together (an archive member, the heads looked at to find it, the
// sectors of an ImageDisk file): four times the largest floppy.
inline constexpr size_t kMaxUnpackedBytes = 8u << 20;

// What one medium may still unpack.
class UnpackBudget {
 public:
  // False, taking nothing, when n bytes are more than remain.
  bool Take(size_t n) {
    if (n > left_) return false;
    left_ -= n;
    return true;
  }
  size_t Left() const { return left_; }

 private:
  size_t left_ = kMaxUnpackedBytes;
};

// Why a medium that went past its budget is refused.
inline constexpr const char* kTooLargeWhy = "it unpacks to more than a floppy holds (8 MB at most)";

}  // namespace machine
