// Host buffers come first from the part of the DOS memory's huge page below
// the memory: none may reach the memory, and they stay usable once it is gone.
#include "machine/host_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "machine/memory.h"

namespace machine {
namespace {

bool Overlaps(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen) {
  return a < b + bLen && b < a + aLen;
}

TEST(HostBuffers, TheMemoryLendsTheRestOfItsPageApart) {
  auto memory = std::make_unique<Memory>();
  memory->AdviseBlock();
  const uint8_t* dos = memory->At(0, Memory::kSize);
  size_t lent = FreeRegionBuffers();
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_GT(lent, 0u);
#endif
  std::vector<uint8_t*> taken;
  for (size_t i = 0; i < lent + 2; ++i) {
    uint8_t* p = TakeHostBuffer();
    ASSERT_TRUE(p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    EXPECT_FALSE(Overlaps(p, kHostBufferBytes, dos, Memory::kSize)) << i;
    for (uint8_t* q : taken) EXPECT_FALSE(Overlaps(p, kHostBufferBytes, q, kHostBufferBytes)) << i;
    std::memset(p, 0xA5, kHostBufferBytes);
    taken.push_back(p);
  }
  EXPECT_EQ(FreeRegionBuffers(), 0u);
  std::vector<uint8_t> zero(Memory::kSize);
  EXPECT_EQ(std::memcmp(memory->At(0, Memory::kSize), zero.data(), zero.size()), 0);
  memory.reset();
  // The lent buffers keep their bytes and take new ones with the memory gone.
  for (uint8_t* p : taken) {
    EXPECT_EQ(p[kHostBufferBytes - 1], 0xA5);
    p[0] = 0x5A;
    GiveHostBuffer(p);
  }
  EXPECT_EQ(FreeRegionBuffers(), lent);
  // A buffer given back is the next one taken: its pages are in already.
  uint8_t* again = TakeHostBuffer();
  EXPECT_EQ(again[0], 0x5A);
  GiveHostBuffer(again);
}

}  // namespace
}  // namespace machine
