#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/far_ptr.h"

namespace machine {

class HostBuffers;

// The first megabyte and the 64 KB above it, as a real-mode CPU can address
// them: the DOS memory block and text video memory (B000h and B800h) lie here.
class Memory {
 public:
  static constexpr uint32_t kSize = 0x110000;
  static constexpr uint16_t kBlockSegment = 0x0400;  // where DOS hands out its one large block
  static constexpr uint16_t kBlockEndSegment = 0xA000;
  static constexpr uint32_t kMaxBlockBytes = (uint32_t(kBlockEndSegment) - kBlockSegment) << 4;

  // buffers, when given, takes the part of the memory's huge page below it
  // (AdviseBlock); it must not go before the memory's mapping, which then stays.
  explicit Memory(HostBuffers* buffers = nullptr);
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Asks for the memory below the video region as one huge page, and offers
  // the rest of that page as host buffers. DOS calls it as it hands out its
  // block, before anything reaches there, so that a run that never takes the
  // block is spared the advice and its cost.
  void AdviseBlock();

  // Fills len bytes from linear, up to 64 whole pages of 4 KB, with a byte
  // pair repeated (low byte first), as a mode set blanks video memory. Each
  // page is filled when At first reaches it, so a page the run never uses is
  // never touched.
  void FillLater(uint32_t linear, uint32_t len, uint16_t pattern);

  // Host view of len bytes at a linear address; null when the range leaves memory.
  uint8_t* At(uint32_t linear, size_t len = 1);
  uint8_t* At(FarPtr p, size_t len = 1) { return At(p.Linear(), len); }

 private:
  static constexpr uint32_t kPageBytes = 4096;

  // Fills the pages of the pending fill that linear..linear+len reaches.
  void FillPending(uint32_t linear, size_t len);

  [[maybe_unused]] HostBuffers* buffers_;
  void* map_;
  uint8_t* bytes_;
  // The pending fill: its range, its pattern and, bit n, whether its page n is
  // still to be filled.
  uint32_t fillStart_ = 0;
  uint32_t fillEnd_ = 0;
  uint16_t fillPattern_ = 0;
  uint64_t fillPages_ = 0;
  [[maybe_unused]] bool lent_ = false;  // the mapping holds host buffers: it stays
};

}  // namespace machine
