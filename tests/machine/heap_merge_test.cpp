#include <gtest/gtest.h>

#include <vector>

#include "machine/heap.h"

namespace machine {
namespace {

// Whatever order blocks go back in, free neighbours end up as one block: all
// released, the whole arena is one allocation again. First fit still takes the
// lowest hole after holes open below blocks handed out later.
TEST(DataHeap, ReleaseOrdersMergeBackToOneBlock) {
  struct Case {
    const char* name;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"in address order", {0, 1, 2, 3, 4}},
      {"in reverse", {4, 3, 2, 1, 0}},
      {"middle bridging both sides", {1, 3, 0, 4, 2}},
      {"as the copy engine does", {1, 2, 0, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataHeap heap(2048);
    size_t start = heap.Available();
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) blocks.push_back(heap.Allocate(100 + 40 * i));
    void* tail = heap.Allocate(64);
    for (void* b : blocks) ASSERT_NE(b, nullptr);
    heap.Release(blocks[1]);
    void* low = heap.Allocate(60);
    EXPECT_EQ(low, blocks[1]) << "the hole below the later blocks comes first";
    heap.Release(low);
    for (int i : c.order) heap.Release(blocks[size_t(i)]);
    heap.Release(tail);
    EXPECT_EQ(heap.Available(), start);
    EXPECT_EQ(heap.Allocate(start), blocks[0]);
  }
}

}  // namespace
}  // namespace machine
