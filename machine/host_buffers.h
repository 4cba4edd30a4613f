#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

// Buffers of kHostBufferBytes in which the host side holds file data back (a
// directory medium's held writes). Every page of a fresh buffer costs the
// host a fault, dearer than the copy into it; so they come first from memory
// the process has already mapped for the rest of its life, the part of the
// DOS memory's huge page below the memory itself, which the fault that brings
// the memory in has touched, and past that from the heap, one kept back for
// the next file. Each run has its own; the thread that runs the machine uses it.
constexpr size_t kHostBufferBytes = 256 * 1024;

class HostBuffers {
 public:
  HostBuffers() = default;
  ~HostBuffers();
  HostBuffers(const HostBuffers&) = delete;
  HostBuffers& operator=(const HostBuffers&) = delete;

  // The aligned region [p, p + bytes) serves buffers from now on and is never
  // unmapped; false when a region was already offered, which the caller keeps.
  bool OfferRegion(uint8_t* p, size_t bytes);
  // A buffer, aligned to 4 KB, not cleared; null when the heap has none.
  uint8_t* Take();
  void Give(uint8_t* p);
  // Buffers the offered region still has free, for tests.
  size_t FreeRegionBuffers() const;

 private:
  bool InRegion(const uint8_t* p) const;

  uint8_t* region_ = nullptr;
  size_t regionBuffers_ = 0;
  uint32_t regionFree_ = 0;  // bit n: buffer n of the region is free
  uint8_t* spare_ = nullptr;
};

}  // namespace machine
