// Host buffers come first from the part of the DOS memory's huge page below
// the memory: none may reach the memory, they stay usable once it is gone, and
// a buffer taken again carries nothing of the file it held before.
#include "machine/host_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "machine/media/dir_file.h"
#include "machine/memory.h"
#include "support/test_data.h"
#include "tests/machine/dir_medium_fixture.h"

namespace machine::dir_test {
namespace {

bool Overlaps(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen) {
  return a < b + bLen && b < a + aLen;
}

TEST(HostBuffers, TheMemoryLendsTheRestOfItsPageApart) {
  HostBuffers buffers;
  auto memory = std::make_unique<Memory>(&buffers);
  memory->AdviseBlock();
  const uint8_t* dos = memory->At(0, Memory::kSize);
  size_t lent = buffers.FreeRegionBuffers();
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_GT(lent, 0u);
#endif
  std::vector<uint8_t*> taken;
  for (size_t i = 0; i < lent + 2; ++i) {
    uint8_t* p = buffers.Take();
    ASSERT_TRUE(p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    EXPECT_FALSE(Overlaps(p, kHostBufferBytes, dos, Memory::kSize)) << i;
    for (uint8_t* q : taken) EXPECT_FALSE(Overlaps(p, kHostBufferBytes, q, kHostBufferBytes)) << i;
    std::memset(p, 0xA5, kHostBufferBytes);
    taken.push_back(p);
  }
  EXPECT_EQ(buffers.FreeRegionBuffers(), 0u);
  std::vector<uint8_t> zero(Memory::kSize);
  EXPECT_EQ(std::memcmp(memory->At(0, Memory::kSize), zero.data(), zero.size()), 0);
  memory.reset();
  // The lent buffers keep their bytes and take new ones with the memory gone.
  for (uint8_t* p : taken) {
    EXPECT_EQ(p[kHostBufferBytes - 1], 0xA5);
    p[0] = 0x5A;
    buffers.Give(p);
  }
  EXPECT_EQ(buffers.FreeRegionBuffers(), lent);
  // A buffer given back is the next one taken: its pages are in already.
  uint8_t* again = buffers.Take();
  EXPECT_EQ(again[0], 0x5A);
  buffers.Give(again);
}

std::string HostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files held back one after another, and two at once, each through a buffer
// another file had: the host gets each file's own bytes and no more.
TEST(HostBuffers, AFileHeldInAReusedBufferGetsOnlyItsOwnBytes) {
  auto run = std::make_shared<MediaRun>();
  Memory memory(&run->buffers);
  memory.AdviseBlock();
  TempDir dir;
  auto m = Fixed(dir, run);
  ASSERT_TRUE(m);
  const std::string big = testing_support::Pattern(200000, "big");
  const std::string second = testing_support::Pattern(40000, "second");
  const std::string third = testing_support::Pattern(33000, "third");
  auto a = CreateWith(*m, {"A.DAT"}, big);
  ASSERT_TRUE(a);
  EXPECT_OK(a->Close());
  auto b = CreateWith(*m, {"B.DAT"}, second);
  auto c = CreateWith(*m, {"C.DAT"}, third);
  ASSERT_TRUE(b && c);
  EXPECT_OK(b->Close());
  EXPECT_OK(c->Close());
  EXPECT_OK(m->Settle());
  EXPECT_EQ(HostBytes(dir.str() + "/A.DAT"), big);
  EXPECT_EQ(HostBytes(dir.str() + "/B.DAT"), second);
  EXPECT_EQ(HostBytes(dir.str() + "/C.DAT"), third);
}

}  // namespace
}  // namespace machine::dir_test
