/*
 * Hands out fixed-size buffers, first from a region offered once, then a spare heap buffer, then a
 * fresh heap allocation. A bit mask tracks the free region buffers, and Give tells by address
 * where a returned buffer belongs.
 */
#include "machine/host_buffers.h"

#include <cstdlib>

namespace machine {

namespace {

constexpr size_t kPageBytes = 4096;
constexpr size_t kMaxRegionBuffers = 32;

}  // namespace

HostBuffers::~HostBuffers() { std::free(spare_); }

bool HostBuffers::InRegion(const uint8_t* p) const {
  return region_ && p >= region_ && p < region_ + regionBuffers_ * kHostBufferBytes;
}

bool HostBuffers::OfferRegion(uint8_t* p, size_t bytes) {
  if (region_ || !p) return false;
  size_t n = bytes / kHostBufferBytes;
  if (n > kMaxRegionBuffers) n = kMaxRegionBuffers;
  if (n == 0) return false;
  region_ = p;
  regionBuffers_ = n;
  // Shifting a 32-bit value by 32 is undefined, so a full region gets its mask directly; n = 3
  // gives binary 111.
  regionFree_ = n == 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1;
  return true;
}

uint8_t* HostBuffers::Take() {
  // __builtin_ctz is undefined for 0, so an empty mask must not enter this branch.
  if (regionFree_) {
    unsigned n = unsigned(__builtin_ctz(regionFree_));
    regionFree_ &= ~(uint32_t(1) << n);
    return region_ + n * kHostBufferBytes;
  }
  uint8_t* p = spare_;
  spare_ = nullptr;
  return p ? p : static_cast<uint8_t*>(std::aligned_alloc(kPageBytes, kHostBufferBytes));
}

void HostBuffers::Give(uint8_t* p) {
  if (!p) return;
  if (InRegion(p)) {
    regionFree_ |= uint32_t(1) << ((p - region_) / kHostBufferBytes);
  } else if (!spare_) {
    spare_ = p;
  } else {
    std::free(p);
  }
}

size_t HostBuffers::FreeRegionBuffers() const { return size_t(__builtin_popcount(regionFree_)); }

}  // namespace machine
