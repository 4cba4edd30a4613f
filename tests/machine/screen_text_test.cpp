#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

#include "machine/bios/video.h"
#include "machine/config.h"
#include "machine/frontend/screen_file.h"
#include "machine/memory.h"

namespace machine {
namespace {

// Each line of a screen file is its row in UTF-8 up to the last cell that
// shows anything: blanks and 00h bytes, which show as blanks, are dropped at
// the end of a row only; a no-break space (FFh) stays.
TEST(ScreenText, RowsAreUtf8WithoutTheTrailingBlankCells) {
  Memory memory;
  Video video(memory, Display::kColor, 3);
  uint8_t* cells = video.MutableCells();
  auto put = [&](int row, int col, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) cells[(row * 80 + col + int(i)) * 2] = uint8_t(bytes[i]);
  };
  put(0, 0, "A\0B  \0", 6);
  put(1, 0, "\xC9\xCD\xBB", 3);
  put(2, 77, "xyz", 3);
  put(3, 3, "\xFF", 1);
  put(4, 0, "\0\0\0", 3);
  std::string want = "A B\n\u2554\u2550\u2557\n" + std::string(77, ' ') + "xyz\n   \u00A0\n";
  for (int row = 4; row < Video::kRows; ++row) want += "\n";
  EXPECT_EQ(ScreenText(video, false), want);

  std::string attrLine;
  for (int col = 0; col < 80; ++col) attrLine += "07";
  std::string attrs = "--\n";
  for (int row = 0; row < Video::kRows; ++row) attrs += attrLine + "\n";
  EXPECT_EQ(ScreenText(video, true), want + attrs);
}

#if !defined(__SANITIZE_ADDRESS__)
// Reading the screen reaches page 0 alone: the other pages a mode set blanks
// are never filled, so the host gives them no memory.
TEST(ScreenText, ReadsOnlyTheShownPage) {
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    Memory memory;
    Video video(memory, Display::kColor, mode);
    ScreenText(video, true);
    const uint8_t* region = memory.At(0xB8000, 0);
    unsigned char resident[8] = {};
    ASSERT_EQ(mincore(const_cast<uint8_t*>(region), 0x8000, resident), 0);
    EXPECT_TRUE(resident[0] & 1);
    for (int page = 1; page < 8; ++page) EXPECT_FALSE(resident[page] & 1) << page;
  }
}
#endif

}  // namespace
}  // namespace machine
