#include "machine/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "machine/host_buffers.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_ADDRESS_SANITIZER 1
#endif
#endif

namespace machine {

namespace {

constexpr uint32_t kVideoStart = uint32_t(Memory::kBlockEndSegment) << 4;
static_assert((Memory::kSize - kVideoStart) % 4096 == 0, "the memory ends on a page boundary");

}  // namespace

#ifdef TARN_ADDRESS_SANITIZER

// A heap block, so that the sanitizer catches a store past either end.
Memory::Memory(HostBuffers* buffers)
    : buffers_(buffers), map_(std::calloc(kSize, 1)), bytes_(static_cast<uint8_t*>(map_)) {
  if (!bytes_) throw std::bad_alloc();
}

Memory::~Memory() { std::free(map_); }

void Memory::AdviseBlock() {}

#else

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// Room to place the memory as below anywhere in the mapping.
constexpr size_t kMapBytes = 2 * kHugePage + Memory::kSize;

}  // namespace

// The memory below the video region ends on a huge-page boundary, and that
// page is asked for as one (AdviseBlock): a copy fills the DOS block with one
// fault rather than one for every 4 KB, each dearer than the zeroing. The
// video region lies above it in small pages, so a run that never touches the
// block does not clear 2 MB either. The mapping starts zeroed, as the memory
// must; past its end nothing can be reached. The part of the huge page below
// the memory serves as host buffers (host_buffers.h), which then need the
// mapping for the rest of the process.
Memory::Memory(HostBuffers* buffers) : buffers_(buffers) {
  map_ = mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // The run ends as an internal error, with its report, as any failed allocation does.
  if (map_ == MAP_FAILED) throw std::bad_alloc();
  uintptr_t boundary = (reinterpret_cast<uintptr_t>(map_) + 2 * kHugePage - 1) & ~(kHugePage - 1);
  bytes_ = reinterpret_cast<uint8_t*>(boundary - kVideoStart);
  uint8_t* end = bytes_ + kSize;
  size_t tail = size_t(static_cast<uint8_t*>(map_) + kMapBytes - end);
  if (mprotect(end, tail, PROT_NONE) != 0) {
    munmap(map_, kMapBytes);
    throw std::bad_alloc();
  }
}

Memory::~Memory() {
  if (!lent_) munmap(map_, kMapBytes);
}

// Only advice: without huge pages the memory works as well in small ones.
void Memory::AdviseBlock() {
  uint8_t* page = bytes_ + kVideoStart - kHugePage;
  madvise(page, kHugePage, MADV_HUGEPAGE);
  if (buffers_ && buffers_->OfferRegion(page, size_t(bytes_ - page))) lent_ = true;
}

#endif

void Memory::FillLater(uint32_t linear, uint32_t len, uint16_t pattern) {
  if (len % kPageBytes != 0 || len / kPageBytes > 64 || linear > kSize || len > kSize - linear)
    throw std::logic_error("a pending fill takes up to 64 whole pages of memory");
  // An earlier fill of another range is made whole first.
  if (fillPages_ && (linear != fillStart_ || linear + len != fillEnd_))
    FillPending(fillStart_, fillEnd_ - fillStart_);
  uint32_t pages = len / kPageBytes;
  fillStart_ = linear;
  fillEnd_ = linear + len;
  fillPattern_ = pattern;
  fillPages_ = pages == 64 ? ~uint64_t(0) : (uint64_t(1) << pages) - 1;
}

void Memory::FillPending(uint32_t linear, size_t len) {
  uint32_t from = std::max(linear, fillStart_) - fillStart_;
  uint32_t to = uint32_t(std::min<size_t>(linear + len, fillEnd_)) - fillStart_;
  for (uint32_t page = from / kPageBytes; page * kPageBytes < to; ++page) {
    if (!(fillPages_ >> page & 1)) continue;
    fillPages_ &= ~(uint64_t(1) << page);
    uint8_t* p = bytes_ + fillStart_ + page * kPageBytes;
    for (uint32_t i = 0; i < kPageBytes; i += 2) {
      p[i] = uint8_t(fillPattern_);
      p[i + 1] = uint8_t(fillPattern_ >> 8);
    }
  }
}

uint8_t* Memory::At(uint32_t linear, size_t len) {
  if (linear > kSize || len > kSize - linear) return nullptr;
  if (fillPages_ && linear < fillEnd_ && linear + len > fillStart_) FillPending(linear, len);
  return bytes_ + linear;
}

}  // namespace machine
