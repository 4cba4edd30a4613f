#include "tui/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/dos.h"
#include "support/screen_machine.h"
#include "support/test_machine.h"

namespace {

using machine::Display;
using testing_support::ScreenMachine;
using testing_support::TestMachine;

machine::MachineConfig Config(Display display, int mode) {
  machine::MachineConfig c;
  c.display = display;
  c.mode = mode;
  return c;
}

// Start-up finds the adapter and leaves an 80-column text mode with the
// screen window current.
TEST(VideoInit, AdapterAndMode) {
  struct Case {
    const char* name;
    Display display;
    int startMode;
    int mode;
    uint16_t segment;
    int snow;
    uint8_t attrOf4F;  // SetAttr(4Fh) shows whether colour is kept
  } const cases[] = {
      {"colour EGA in mode 3", Display::kColor, 3, 3, 0xB800, 0, 0x4F},
      {"monochrome mode 7", Display::kMono, 7, 7, 0xB000, 0, 0x70},
      {"CGA waits for retraces", Display::kCga, 3, 3, 0xB800, 1, 0x4F},
      {"40 columns become mode 3", Display::kColor, 1, 3, 0xB800, 0, 0x4F},
      {"CGA in mode 0", Display::kCga, 0, 3, 0xB800, 1, 0x4F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine tm(Config(c.display, c.startMode));
    ResetVideoState();
    ScrInit();
    EXPECT_EQ(tm.m().video.Mode(), c.mode);
    EXPECT_EQ(tm.m().video.Segment(), c.segment);
    EXPECT_EQ(ScreenColumns(), 80);
    EXPECT_EQ(SnowAvoidance(), c.snow);
    ASSERT_NE(currentWindow, nullptr);
    EXPECT_EQ(currentWindow->prev, nullptr);
    EXPECT_EQ(currentWindow->right, 79);
    EXPECT_EQ(currentWindow->bottom, 24);
    SetAttr(0x4F);
    EXPECT_EQ(currentWindow->textAttr, c.attrOf4F);
    // Output lands in the adapter's own memory (snow avoidance or not).
    SetOutputPos(78, 24);
    PutChars('Q', 2);
    EXPECT_EQ(tm.Char(78, 24), 'Q');
    EXPECT_EQ(tm.Char(79, 24), 'Q');
    EXPECT_EQ(tm.Attr(79, 24), c.attrOf4F);
    EXPECT_TRUE(tm.m().video.CursorVisible());
    EXPECT_EQ(tm.m().video.CursorRow(), 0);
    EXPECT_EQ(tm.m().video.CursorCol(), 0);
  }
}

TEST(VideoInit, InertBeforeStart) {
  TestMachine tm(machine::MachineConfig{});
  ResetVideoState();
  Window w;
  Rect r = {0, 0, 10, 10};
  EXPECT_EQ(OpenWindow(&w, &r), 0);
  EXPECT_EQ(currentWindow, nullptr);
  PutChars('X', 5);
  SetOutputPos(3, 3);
  ClearArea(&r, 0x4F);
  ScrollWindow(0);
  EXPECT_EQ(tm.Char(0, 0), ' ');
  EXPECT_EQ(tm.Attr(0, 0), 0x07);
  EXPECT_EQ(RegionSize(&r), 11u * 11 * 2 + 4);
}

// The monochrome mapping: normal or bright for plain colours, inverse for
// anything with a background or blink.
TEST(VideoAttr, MonochromeMapping) {
  ScreenMachine s;
  const std::pair<int, uint8_t> cases[] = {
      {0x03, 0x07}, {0x07, 0x07}, {0x0C, 0x0F}, {0x0E, 0x0F}, {0x0F, 0x0F}, {0x30, 0x70},
      {0x4B, 0x70}, {0x4F, 0x70}, {0x60, 0x70}, {0x6E, 0x70}, {0x70, 0x70}, {0x87, 0x70},
  };
  for (auto [in, out] : cases) {
    SCOPED_TRACE(in);
    SetAttr(in);
    EXPECT_EQ(currentWindow->textAttr, out);
  }
}

TEST(VideoOutput, RepeatCountsAndEdges) {
  ScreenMachine s;
  SetOutputPos(5, 2);
  PutChars('A', 0);
  int col, row;
  GetOutputPos(&col, &row);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(s.Char(5, 2), ' ');

  // A run past the right edge of a window goes on at screen column 0 of the next row.
  Window* screen = currentWindow;
  Window w;
  Rect r = {70, 3, 75, 6};
  ASSERT_EQ(OpenWindow(&w, &r), 1);
  EXPECT_EQ(w.prev, screen);
  EXPECT_EQ(currentWindow, &w);
  SetOutputPos(2, 1);
  PutChars('x', 12);
  EXPECT_EQ(s.Trimmed(4).substr(72), "xxxxxxxx");
  EXPECT_EQ(s.Trimmed(5), "xxxx");
  GetOutputPos(&col, &row);
  EXPECT_EQ(col, 14);
  EXPECT_EQ(row, 1);
  SelectWindow(w.prev);
}

// However far the output position runs, nothing is stored outside the 32 KB
// video region.
TEST(VideoOutput, StoresStayInVideoMemory) {
  ScreenMachine s;
  uint8_t* beyond = DosMemory(FarPtr{0x8000, 0xB800}, 16);
  ASSERT_NE(beyond, nullptr);
  std::memset(beyond, 0xAA, 16);
  uint8_t* last = DosMemory(FarPtr{0x7FFE, 0xB800}, 2);
  SetOutputPos(255, 255);  // offset (255 * 80 + 255) * 2, past the region
  PutChars('Z', 255);
  SetOutputPos(63, 204);  // the region's last cell
  PutChars('Y', 255);
  EXPECT_EQ(last[0], 'Y');
  for (int i = 0; i < 16; ++i) EXPECT_EQ(beyond[i], 0xAA) << i;
  // The pointer wraps within its segment like a real offset register.
  for (int i = 0; i < 300; ++i) PutChars('W', 255);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(beyond[i], 0xAA) << i;
}

// A text run stores what the same characters one at a time store, on every
// adapter, wherever the output position stands: inside, at the last cell,
// past the region and where the offset wraps.
TEST(VideoOutput, ATextRunStoresAsItsCharactersOneByOne) {
  const std::string text = "Writing: S0001.DAT  ";
  struct Place {
    int col, row;
  } const places[] = {{7, 7}, {60, 204}, {255, 255}, {200, 204}};
  for (Display display : {Display::kColor, Display::kCga}) {
    for (const Place& at : places) {
      SCOPED_TRACE(testing::Message() << int(display) << " at " << at.col << "," << at.row);
      std::vector<uint8_t> video[2];
      Window state[2];
      for (int way = 0; way < 2; ++way) {
        TestMachine tm(Config(display, 3));
        ResetVideoState();
        ScrInit();
        SetAttr(0x1E);
        SetOutputPos(at.col, at.row);
        // Twice over, so that a wrapped offset is written from too.
        for (int round = 0; round < 2; ++round) {
          if (way == 0)
            PutText(text.data(), text.size());
          else
            for (char c : text) PutChars(uint8_t(c), 1);
        }
        const uint8_t* bytes = DosMemory(FarPtr{0, 0xB800}, 0x8010);
        video[way].assign(bytes, bytes + 0x8010);
        state[way] = *currentWindow;
      }
      EXPECT_TRUE(video[0] == video[1]);
      EXPECT_EQ(state[0].videoPtr.offset, state[1].videoPtr.offset);
      EXPECT_EQ(state[0].outCol, state[1].outCol);
      EXPECT_EQ(state[0].outRow, state[1].outRow);
    }
  }
}

TEST(VideoCursor, WindowsKeepTheirCursor) {
  ScreenMachine s;
  machine::Video& v = s.m().video;
  SetCursor(10, 3);
  Window* screen = currentWindow;
  Window box;
  Rect r = {20, 10, 40, 14};
  OpenWindow(&box, &r);
  SetCursor(1, 1);
  EXPECT_EQ(v.CursorRow(), 11);
  EXPECT_EQ(v.CursorCol(), 21);
  HideCursor();
  EXPECT_FALSE(v.CursorVisible());

  SelectWindow(nullptr);
  EXPECT_EQ(currentWindow, screen);
  EXPECT_EQ(v.CursorRow(), 3);
  EXPECT_EQ(v.CursorCol(), 10);
  EXPECT_TRUE(v.CursorVisible());

  SelectWindow(&box);
  EXPECT_FALSE(v.CursorVisible());
  // A shape set on a hidden cursor shows on screen; the window still counts it hidden.
  SetCursorShape(2, 7);
  EXPECT_TRUE(v.CursorVisible());
  EXPECT_EQ(box.cursorVisible, 0);
  int start, end;
  GetCursorShape(&start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 7);
  SelectWindow(nullptr);
  SelectWindow(&box);
  EXPECT_FALSE(v.CursorVisible());
  ShowCursor();
  EXPECT_EQ(v.CursorStart(), 2);
  SelectWindow(box.prev);
}

TEST(VideoRegion, SaveRestoreClearScroll) {
  ScreenMachine s;
  Rect help = {5, 6, 74, 22};
  EXPECT_EQ(RegionSize(&help), 2384u);

  for (int row = 0; row < 25; ++row) {
    SetOutputPos(0, row);
    SetAttr(row);
    PutChars('a' + row, 80);
  }
  Rect r = {2, 3, 5, 4};
  std::vector<uint8_t> buf(RegionSize(&r));
  SaveRegion(&r, buf.data());
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[1], 3);
  EXPECT_EQ(buf[2], 4);
  EXPECT_EQ(buf[3], 2);
  EXPECT_EQ(buf[4], 'd');
  EXPECT_EQ(buf[4 + 8], 'e');

  ClearArea(&r, 0x4F);
  EXPECT_EQ(s.Char(2, 3), ' ');
  EXPECT_EQ(s.Attr(5, 4), 0x4F);  // stored as given, not mapped
  EXPECT_EQ(s.Char(6, 4), 'e');
  RestoreRegion(buf.data());
  EXPECT_EQ(s.Trimmed(3), std::string(80, 'd'));
  EXPECT_EQ(s.Trimmed(4), std::string(80, 'e'));

  // A window scrolls its own rectangle and blanks with its fill attribute.
  Window w;
  Rect wr = {10, 10, 19, 12};
  OpenWindow(&w, &wr);
  SetAttr(0x4F);
  ScrollWindow(1);
  EXPECT_EQ(s.Char(10, 10), 'l');
  EXPECT_EQ(s.Char(10, 12), ' ');
  EXPECT_EQ(s.Attr(19, 12), 0x07);
  EXPECT_EQ(s.Char(20, 10), 'k');
  ScrollWindow(0);
  EXPECT_EQ(s.Char(15, 10), ' ');
  EXPECT_EQ(s.Attr(15, 10), 0x07);
  SelectWindow(w.prev);
}

}  // namespace
