/*
 * Checks DataHeap on small arenas: blocks come zero-filled, released space is found again by first
 * fit, and exhaustion gives a null pointer.
 */
#include "machine/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace machine {
namespace {

TEST(DataHeap, BlocksAreZeroFilledAndReused) {
  DataHeap heap(1024);
  size_t start = heap.Available();
  auto* a = static_cast<uint8_t*>(heap.Allocate(100));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], 0);
  // Dirties the block so that the zero read through b later proves a fresh clearing.
  std::memset(a, 0xAB, 100);
  EXPECT_LT(heap.Available(), start);
  heap.Release(a);
  EXPECT_EQ(heap.Available(), start);
  auto* b = static_cast<uint8_t*>(heap.Allocate(100));
  EXPECT_EQ(b, a) << "first fit takes the released block again";
  EXPECT_EQ(b[50], 0) << "a reused block is zero-filled again";
}

TEST(DataHeap, RunsOutAndMergesNeighbours) {
  DataHeap heap(4096);
  std::vector<void*> blocks;
  while (void* p = heap.Allocate(200)) blocks.push_back(p);
  // At most 20 blocks of 200 fit in 4096 bytes; the loose bound leaves room for bookkeeping.
  EXPECT_GT(blocks.size(), 10u);
  EXPECT_LT(heap.Available(), 200u);
  EXPECT_EQ(heap.Allocate(200), nullptr);
  // Releasing two neighbours makes room for a block larger than either.
  heap.Release(blocks[3]);
  heap.Release(blocks[4]);
  EXPECT_NE(heap.Allocate(400), nullptr);
  EXPECT_EQ(heap.Allocate(5000), nullptr);
  heap.Release(nullptr);
}

}  // namespace
}  // namespace machine
