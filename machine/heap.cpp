/*
 * Hands out blocks of one arena by walking headers that lie end to end: Next finds the following
 * header from size, and Release finds the preceding one from prevSize. A split or merge must
 * therefore also correct prevSize in the block after it. Allocate starts at firstFree_ to skip the
 * used blocks at the front, and Release moves that offset back down.
 */
#include "machine/heap.h"

#include <algorithm>
#include <cstring>

namespace machine {

DataHeap::DataHeap(size_t bytes) : arena_((bytes / kAlign) * kAlign) {
  if (arena_.size() >= sizeof(Header)) {
    First()->size = uint32_t(arena_.size());
    First()->prevSize = 0;
    First()->used = 0;
  }
}

DataHeap::Header* DataHeap::Next(Header* h) {
  uint8_t* p = reinterpret_cast<uint8_t*>(h) + h->size;
  if (p >= arena_.data() + arena_.size()) return nullptr;
  return reinterpret_cast<Header*>(p);
}

void* DataHeap::Allocate(size_t size) {
  // Refusing sizes above the arena here also keeps the rounding below from overflowing.
  if (arena_.size() < sizeof(Header) || size > arena_.size()) return nullptr;
  size_t need = sizeof(Header) + ((size + kAlign - 1) / kAlign) * kAlign;
  if (firstFree_ + sizeof(Header) > arena_.size()) return nullptr;
  bool allUsedBefore = true;
  for (Header* h = reinterpret_cast<Header*>(arena_.data() + firstFree_); h; h = Next(h)) {
    if (h->used) continue;
    if (h->size < need) {
      if (allUsedBefore) firstFree_ = OffsetOf(h);
      allUsedBefore = false;
      continue;
    }
    // A block is split only if the rest can hold a header and 8 bytes. For 20 bytes need is 32: a
    // block of 48 splits, one of 40 is handed out whole.
    if (h->size - need >= sizeof(Header) + kAlign) {
      auto* rest = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) + need);
      rest->size = uint32_t(h->size - need);
      rest->prevSize = uint32_t(need);
      rest->used = 0;
      h->size = uint32_t(need);
      if (Header* after = Next(rest)) after->prevSize = rest->size;
    }
    h->used = 1;
    if (allUsedBefore) firstFree_ = OffsetOf(h) + h->size;
    void* block = h + 1;
    std::memset(block, 0, h->size - sizeof(Header));
    return block;
  }
  return nullptr;
}

void DataHeap::Release(void* block) {
  if (!block || !Owns(block)) return;
  Header* h = static_cast<Header*>(block) - 1;
  if (!h->used) return;
  h->used = 0;
  // Free blocks are never neighbours, so at most one on each side merges.
  if (Header* n = Next(h); n && !n->used) h->size += n->size;
  if (h != First()) {
    auto* p = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) - h->prevSize);
    if (!p->used) {
      p->size += h->size;
      h = p;
    }
  }
  // This waits until both merges are done, because h may now be the preceding block with a larger
  // size.
  if (Header* n = Next(h)) n->prevSize = h->size;
  firstFree_ = std::min(firstFree_, OffsetOf(h));
}

size_t DataHeap::Available() const {
  size_t total = 0;
  const uint8_t* p = arena_.data();
  const uint8_t* end = p + arena_.size();
  while (p + sizeof(Header) <= end) {
    auto* h = reinterpret_cast<const Header*>(p);
    if (!h->used) total += h->size - sizeof(Header);
    p += h->size;
  }
  return total;
}

bool DataHeap::Owns(const void* p) const {
  auto* b = static_cast<const uint8_t*>(p);
  return b >= arena_.data() + sizeof(Header) && b < arena_.data() + arena_.size();
}

}  // namespace machine
