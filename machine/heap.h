#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace machine {

// The program's data heap: a fixed arena of --heap bytes from which every
// record and text of the installer comes, so that running out is real.
// First fit over an address-ordered block list; neighbours merge on release.
// Each header knows its predecessor's size, so a release merges in place.
class DataHeap {
 public:
  explicit DataHeap(size_t bytes);

  // Zero-filled block of size bytes, or null when no free block is large enough.
  void* Allocate(size_t size);
  // Releases a block from Allocate; null is ignored.
  void Release(void* block);
  // Bytes that could still be handed out, summed over the free blocks.
  size_t Available() const;
  bool Owns(const void* p) const;

 private:
  struct Header {
    uint32_t size;           // bytes of the block including this header
    uint32_t prevSize : 31;  // 0 for the first block
    uint32_t used : 1;
  };
  static constexpr size_t kAlign = 8;

  Header* First() { return reinterpret_cast<Header*>(arena_.data()); }
  Header* Next(Header* h);
  size_t OffsetOf(const Header* h) const {
    return size_t(reinterpret_cast<const uint8_t*>(h) - arena_.data());
  }

  // Left uninitialised: Allocate clears each block it hands out, so the
  // arena's pages are touched only as the program comes to use them.
  class Arena {
   public:
    explicit Arena(size_t n) : bytes_(new uint8_t[n]), size_(n) {}
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

   private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_;
  };
  Arena arena_;
  // Every block below this offset is in use: first fit starts its search here.
  size_t firstFree_ = 0;
};

}  // namespace machine
