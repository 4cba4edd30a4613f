#include "machine/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace machine {
namespace {

constexpr uint32_t kVideo = 0xB8000;
constexpr uint32_t kPage = 4096;

// The byte pairs of one 4 KB page of the fill, as text for a failure to show.
std::string PageBytes(Memory& m, uint32_t page) {
  const uint8_t* p = m.At(kVideo + page * kPage, kPage);
  std::string seen;
  for (uint32_t i = 0; i < kPage; i += 2)
    if (p[i] != ' ' || p[i + 1] != 0x07) seen += std::to_string(i) + " ";
  return seen;
}

TEST(MemoryFill, EveryPageReadsAsFilledWhereverItIsFirstReached) {
  struct Case {
    const char* name;
    int32_t from;  // of the first look, from the start of the region
    size_t len;
  } cases[] = {
      {"the first byte", 0, 1},
      {"the last byte", 0x7FFF, 1},
      {"a range across two pages", kPage - 2, 4},
      {"the whole region", 0, 0x8000},
      {"a range that starts below it", -0x10, 0x20},
      {"a range that ends past it", 0x7FF0, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memory m;
    m.FillLater(kVideo, 0x8000, 0x0720);
    uint32_t first = uint32_t(int32_t(kVideo) + c.from);
    const uint8_t* p = m.At(first, c.len);
    ASSERT_TRUE(p);
    // What the look itself reaches is filled before the look returns.
    for (size_t i = 0; i < c.len; ++i) {
      uint32_t at = first + uint32_t(i);
      if (at < kVideo || at >= kVideo + 0x8000) continue;
      ASSERT_EQ(p[i], at % 2 ? 0x07 : ' ') << at;
    }
    for (uint32_t page = 0; page < 8; ++page) EXPECT_EQ(PageBytes(m, page), "") << page;
  }
}

TEST(MemoryFill, WritesStayUntilTheNextFill) {
  Memory m;
  m.FillLater(kVideo, 0x8000, 0x0720);
  m.At(kVideo + kPage + 10, 2)[0] = 'X';
  EXPECT_EQ(*m.At(kVideo + kPage + 10), 'X');
  EXPECT_EQ(*m.At(kVideo + kPage + 11), 0x07);
  m.FillLater(kVideo, 0x8000, 0x0720);
  EXPECT_EQ(PageBytes(m, 1), "");
  // A fill of another range first completes the one pending.
  m.At(kVideo, 1)[0] = 'Y';
  m.FillLater(kVideo, 0x8000, 0x0720);
  m.FillLater(0xB0000, 0x8000, 0x1F41);
  for (uint32_t page = 0; page < 8; ++page) EXPECT_EQ(PageBytes(m, page), "") << page;
  EXPECT_EQ(*m.At(0xB0000), 0x41);
  EXPECT_EQ(*m.At(0xB7FFF), 0x1F);
}

TEST(MemoryFill, OnlyWholePagesInsideMemoryWait) {
  Memory m;
  EXPECT_THROW(m.FillLater(kVideo, 100, 0x0720), std::logic_error);
  EXPECT_THROW(m.FillLater(Memory::kSize - kPage, 2 * kPage, 0x0720), std::logic_error);
  EXPECT_THROW(m.FillLater(0, 65 * kPage, 0x0720), std::logic_error);
  m.FillLater(0, 64 * kPage, 0x0720);
  EXPECT_EQ(*m.At(64 * kPage - 1), 0x07);
}

#if !defined(__SANITIZE_ADDRESS__)
// A page the run never reaches is never touched: the host gives it no memory.
TEST(MemoryFill, PagesNotReachedStayUntouched) {
  Memory m;
  m.FillLater(kVideo, 0x8000, 0x0720);
  m.At(kVideo, 160);
  uint8_t* base = m.At(kVideo, 0);
  unsigned char resident[8] = {};
  ASSERT_EQ(mincore(base, 0x8000, resident), 0);
  EXPECT_TRUE(resident[0] & 1);
  for (int page = 1; page < 8; ++page) EXPECT_FALSE(resident[page] & 1) << page;
}
#endif

}  // namespace
}  // namespace machine
