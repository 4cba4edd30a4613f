#include "machine/host_buffers.h"

#include <cstdlib>

namespace machine {

namespace {

constexpr size_t kPageBytes = 4096;
constexpr size_t kMaxRegionBuffers = 32;

uint8_t* region = nullptr;
size_t regionBuffers = 0;
uint32_t regionFree = 0;  // bit n: buffer n of the region is free
uint8_t* spare = nullptr;

bool InRegion(const uint8_t* p) {
  return region && p >= region && p < region + regionBuffers * kHostBufferBytes;
}

}  // namespace

bool OfferHostBufferRegion(uint8_t* p, size_t bytes) {
  if (region || !p) return false;
  size_t n = bytes / kHostBufferBytes;
  if (n > kMaxRegionBuffers) n = kMaxRegionBuffers;
  if (n == 0) return false;
  region = p;
  regionBuffers = n;
  regionFree = n == 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1;
  return true;
}

uint8_t* TakeHostBuffer() {
  if (regionFree) {
    unsigned n = unsigned(__builtin_ctz(regionFree));
    regionFree &= ~(uint32_t(1) << n);
    return region + n * kHostBufferBytes;
  }
  uint8_t* p = spare;
  spare = nullptr;
  return p ? p : static_cast<uint8_t*>(std::aligned_alloc(kPageBytes, kHostBufferBytes));
}

void GiveHostBuffer(uint8_t* p) {
  if (!p) return;
  if (InRegion(p)) {
    regionFree |= uint32_t(1) << ((p - region) / kHostBufferBytes);
  } else if (!spare) {
    spare = p;
  } else {
    std::free(p);
  }
}

size_t FreeRegionBuffers() { return size_t(__builtin_popcount(regionFree)); }

}  // namespace machine
