#include "machine/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace machine {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// Room to place the memory as below anywhere in the mapping.
constexpr size_t kMapBytes = 2 * kHugePage + Memory::kSize;
constexpr uint32_t kVideoStart = uint32_t(Memory::kBlockEndSegment) << 4;

}  // namespace

// The memory below the video region ends on a huge-page boundary, and that
// page is asked for as one: a copy fills the DOS block with one fault rather
// than one for every 4 KB, each dearer than the zeroing. The video region
// lies above it in small pages, so a run that never touches the block does
// not clear 2 MB either. The mapping starts zeroed, as the memory must.
Memory::Memory() {
  map_ = mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) std::abort();
  uintptr_t boundary = (reinterpret_cast<uintptr_t>(map_) + 2 * kHugePage - 1) & ~(kHugePage - 1);
  bytes_ = reinterpret_cast<uint8_t*>(boundary - kVideoStart);
  // Only advice: without huge pages the memory works as well in small ones.
  madvise(reinterpret_cast<void*>(boundary - kHugePage), kHugePage, MADV_HUGEPAGE);
}

Memory::~Memory() { munmap(map_, kMapBytes); }

uint8_t* Memory::At(uint32_t linear, size_t len) {
  if (linear > kSize || len > kSize - linear) return nullptr;
  return bytes_ + linear;
}

}  // namespace machine
