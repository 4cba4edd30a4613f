/*
 * Checks the copy buffer's 12-byte header, its reset and the far-pointer arithmetic. The header is
 * read both as raw bytes in DOS memory and through its accessors. copyBuffer is a global, so tests
 * that need a block first start a CopyRig with a chosen memory size.
 */
#include "copy/copy_buffer.h"

#include <gtest/gtest.h>

#include "copy/copy_rig.h"
#include "dos/dos.h"
#include "install/state.h"

namespace {

using copy_test::CopyRig;

// The top byte is widened before the shift, so a value of 80h or more does not reach the sign bit
// of an int.
uint32_t LongAt(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Layout checked: block size at 0, free bytes at 4, then the next write position as offset at 8
// and segment at 10. For 102400 bytes the free count starts at 102386.
TEST(CopyBuffer, HeaderLiesLittleEndianInTheBlock) {
  CopyRig rig(100 * 1024);
  rig.Start();
  ASSERT_FALSE(copyBuffer.IsNull());
  EXPECT_EQ(copyBuffer.offset, 0);
  const uint8_t* h = DosMemory(copyBuffer, 12);
  ASSERT_NE(h, nullptr);
  // A block above 64 KB keeps its size in 32 bits.
  EXPECT_EQ(LongAt(h), 100u * 1024);
  EXPECT_EQ(LongAt(h + 4), 100u * 1024 - 14);
  EXPECT_EQ(h[8] | h[9] << 8, 12);
  EXPECT_EQ(h[10] | h[11] << 8, copyBuffer.segment);
  EXPECT_EQ(CopyTotalSize(), 100u * 1024);
}

TEST(CopyBuffer, ResetEmptiesTheBlockItAlreadyHas) {
  CopyRig rig(16 * 1024);
  rig.Start();
  machine::FarPtr block = copyBuffer;
  // Spoils the free count and the write position, so that the reset has something to restore.
  SetCopyFreeBytes(5);
  SetCopyNextWrite({0x0007, uint16_t(block.segment + 0x100)});
  // DOS has no second block to give: a reset that asked again would fail.
  ResetCopyBuffer();
  EXPECT_EQ(copyBuffer.segment, block.segment);
  EXPECT_EQ(copyBuffer.offset, 0);
  EXPECT_EQ(CopyTotalSize(), 16u * 1024);
  EXPECT_EQ(CopyFreeBytes(), 16u * 1024 - 14);
  EXPECT_EQ(CopyNextWrite().offset, 12);
  EXPECT_EQ(CopyNextWrite().segment, block.segment);
}

TEST(CopyBuffer, NoMemoryAtAllIsOutOfMemory) {
  CopyRig rig(0);
  // Build rather than Start, because Start would call ResetCopyBuffer outside Catch.
  rig.Build();
  int status = rig.tm().Catch([] { ResetCopyBuffer(); });
  EXPECT_EQ(status, 2);
  EXPECT_NE(rig.Screen().find("(ResetCopyBuffer)"), std::string::npos) << rig.Screen();
}

TEST(CopyBuffer, NormalizeAndAdvance) {
  struct Case {
    const char* name;
    machine::FarPtr in;
    int advance;  // -1: normalise only
    machine::FarPtr out;
  };
  const Case cases[] = {
      {"offset 23h", {0x0023, 0x1000}, -1, {0x0003, 0x1002}},
      {"already normal", {0x000F, 0x1234}, -1, {0x000F, 0x1234}},
      {"largest offset", {0xFFFF, 0x0400}, -1, {0x000F, 0x13FF}},
      {"advance within the segment", {0x0005, 0x2000}, 65000, {0xFDED, 0x2000}},
      {"advance past 64 KB", {0xFFF5, 0x1000}, 16, {0x0005, 0x2000}},
      {"advance to exactly 64 KB", {0xFFFF, 0x1000}, 1, {0x0000, 0x2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Normalising 1000:0023 moves 20h bytes into the segment as 2 paragraphs, giving 1002:0003.
    // Advancing does not normalise; past 64 KB it adds 1000h to the segment.
    machine::FarPtr got =
        c.advance < 0 ? NormalizeFar(c.in) : AdvanceFar(c.in, uint16_t(c.advance));
    EXPECT_EQ(got.segment, c.out.segment);
    EXPECT_EQ(got.offset, c.out.offset);
    EXPECT_EQ(got.Linear(), c.in.Linear() + uint32_t(c.advance < 0 ? 0 : c.advance));
  }
}

}  // namespace
