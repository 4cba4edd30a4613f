/*
 * Drives the message box, the prompt box and the help window against a simulated screen, then
 * reads back characters, attributes, cursor and beeps. Each test builds a ScreenMachine before it
 * draws, since the drawing calls take no machine argument. A box called with no keys queued never
 * gets its Enter, so Catch returns 75 with the box still drawn, which lets the open state be
 * examined. With Enter queued the call returns, and the checks turn to what it left behind.
 */
#include "tui/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/heap.h"
#include "support/screen_machine.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

using testing_support::KeyFor;
using testing_support::MatchesGolden;
using testing_support::ScreenMachine;

// Rows 0 to 24 filled with a different letter each, in attribute 1Eh.
void FillScreen() {
  for (int row = 0; row < 25; ++row) ScrPrintf("%c%p%r%g", 0x1E, 0, row, 80, 'a' + row);
}

TEST(MessageBox, WidthAndPlace) {
  struct Case {
    const char* name;
    std::string text;
    int left;  // the box's left column; the frame stands one further in
    int width;
    const char* golden;
  } const cases[] = {
      {"32 characters", "Insert the disk in the drive now", 20, 40, "tui/golden/message_32.txt"},
      {"33 characters", "Insert the disks in the drive now", 19, 41, "tui/golden/message_33.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box adds four columns on each side of the text and is centred, rounding left: 33 + 8 =
    // 41 wide starts at (80 - 41) / 2 = 19.
    ASSERT_EQ(c.text.size() + 8, size_t(c.width));
    ScreenMachine s;
    FillScreen();
    EXPECT_EQ(s.Catch([&] { ShowMessage(c.text.c_str()); }), 75);
    EXPECT_TRUE(MatchesGolden(s.Screen(), c.golden));
    int right = c.left + c.width - 1;
    EXPECT_EQ(s.Char(c.left + 1, 19), 0xDA);
    EXPECT_EQ(s.Char(right - 1, 22), 0xD9);
    EXPECT_EQ(s.Char(c.left, 20), ' ');
    EXPECT_EQ(s.Char(right, 20), ' ');
    EXPECT_EQ(s.Char(right + 1, 20), 'a' + 20);
    EXPECT_EQ(s.Row(20).substr(size_t(c.left) + 4, c.text.size()), c.text);
    EXPECT_EQ(s.Attr(c.left, 19), 0x70);  // 4Fh under the monochrome mapping
    EXPECT_EQ(s.m().video.CursorRow(), 21);
    // The cursor stands 26 columns after the text's start whatever the text's length: column 50
    // for the first case, 49 for the second.
    EXPECT_EQ(s.m().video.CursorCol(), c.left + 4 + 26);
    EXPECT_EQ(s.presenter().beeps, 1);
  }
}

// After Enter the box's cells are blank in attribute 7; what was under it is gone.
TEST(MessageBox, ErasedAfterEnter) {
  ScreenMachine s;
  FillScreen();
  // The first three keys must be swallowed without closing the box; only Enter ends the wait.
  s.Keys({KeyFor('x'), kKeyEsc, kKeyAltH, kKeyEnter});
  ShowMessage("Insert the disk in the drive now");
  // The loops take in one cell beyond the box on every side, so an erase that is too large shows
  // as a lost letter.
  for (int row = 18; row <= 23; ++row) {
    SCOPED_TRACE(row);
    for (int col = 19; col <= 60; ++col) {
      bool inBox = row >= 19 && row <= 22 && col >= 20 && col <= 59;
      EXPECT_EQ(s.Char(col, row), inBox ? ' ' : 'a' + row) << col;
      EXPECT_EQ(s.Attr(col, row), inBox ? 0x07 : 0x70) << col;
    }
  }
  EXPECT_TRUE(s.presenter().keys.empty());
  EXPECT_EQ(s.presenter().beeps, 1);  // only the box's own; no key beeps
  EXPECT_EQ(currentWindow->leftMargin, 20);
  int col, row;
  GetOutputPos(&col, &row);
  EXPECT_EQ(col, 60);
  EXPECT_EQ(row, 22);
}

// Texts wider than the work area: the box stays on the screen (a text too
// long for it is cut), and the frame it covered comes back when it closes.
TEST(MessageBox, WideBoxKeepsToTheScreenAndGivesTheFrameBack) {
  struct Case {
    size_t length;
    int left;
    // Columns left for text once the 8 of margin and frame are taken: 80 - 8 = 72, so 81
    // characters lose their last 9.
    size_t shown;
  } const cases[] = {
      {.length = 66, .left = 3, .shown = 66},
      {.length = 72, .left = 0, .shown = 72},
      {.length = 81, .left = 0, .shown = 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    // A digit at every tenth character makes a shifted or wrongly cut text visible among the x's.
    for (size_t i = 0; i < c.length; i += 10) text[i] = char('0' + i / 10);
    ScreenMachine s;
    ScrPrintf("%ws%ws", 0, 1, 80, 24, 3, 5, 74, 19);
    std::vector<std::string> frame;
    for (int row = 0; row < 25; ++row) frame.push_back(s.Row(row));
    EXPECT_EQ(s.Catch([&] { ShowPrompt(text.c_str()); }), 75);
    int right = c.left + int(c.shown) + 8 - 1;
    EXPECT_EQ(s.Char(c.left + 1, 19), 0xDA);
    EXPECT_EQ(s.Char(right - 1, 19), 0xBF);
    EXPECT_EQ(s.Row(20).substr(size_t(c.left) + 4, c.shown + 1), text.substr(0, c.shown) + " ");
    for (int row : {0, 18, 23, 24}) EXPECT_EQ(s.Row(row), frame[size_t(row)]) << row;

    ScreenMachine t;
    ScrPrintf("%ws%ws", 0, 1, 80, 24, 3, 5, 74, 19);
    t.Keys({kKeyEnter});
    ShowPrompt(text.c_str());
    for (int row = 0; row < 25; ++row) {
      SCOPED_TRACE(row);
      std::string expected = frame[size_t(row)];
      // Only columns 5 to 74, inside the inner frame, stay blank; the frame's sides must return
      // even where the box ran over them.
      if (row >= 19 && row <= 22) expected.replace(5, 70, std::string(70, ' '));
      EXPECT_EQ(t.Row(row), expected);
    }
  }
}

// An open box shows the cursor in both cases; after Enter it returns to the state it had before
// the call.
TEST(MessageBox, CursorVisibility) {
  for (bool hidden : {true, false}) {
    SCOPED_TRACE(hidden ? "hidden before" : "shown before");
    ScreenMachine s;
    if (hidden) HideCursor();
    EXPECT_EQ(s.Catch([] { ShowMessage("Insert the disk in the drive now"); }), 75);
    EXPECT_TRUE(s.m().video.CursorVisible());
    ScreenMachine t;
    if (hidden) HideCursor();
    t.Keys({kKeyEnter});
    ShowPrompt("Insert the disk in the drive now");
    EXPECT_EQ(t.m().video.CursorVisible(), !hidden);
  }
}

TEST(MessageBox, PromptHasNoBeep) {
  ScreenMachine s({}, true);
  EXPECT_EQ(s.Catch([] { ShowPrompt("Insert the Printer Disk in drive A:"); }), 75);
  EXPECT_EQ(s.presenter().beeps, 0);
  EXPECT_EQ(s.Attr(18, 19), 0x03);
  EXPECT_EQ(s.Row(20).substr(22, 35), "Insert the Printer Disk in drive A:");
  EXPECT_EQ(s.Attr(28, 21), 0x70);  // " Enter "

  ScreenMachine t;
  // A null text returns at once, without a wait or a beep, so no key is queued here.
  ShowMessage(nullptr);
  ShowPrompt(nullptr);
  EXPECT_EQ(t.presenter().waits, 0);
  EXPECT_EQ(t.presenter().beeps, 0);
}

// The null pointer ends the list; an empty string is a blank line of the page.
const char* const kLines[] = {
    "Press [Enter] to go on.", "", "Line three", "Last line", nullptr,
};

TEST(HelpWindow, Page) {
  ScreenMachine s;
  ScrPrintf("%p%[ %s ]", 6, 5, 3, "Select printers");
  EXPECT_EQ(s.Catch([] { HelpMsg(kLines); }), 75);
  EXPECT_TRUE(MatchesGolden(s.Screen(), "tui/golden/help_page.txt"));
  EXPECT_EQ(s.m().video.CursorRow(), 21);
  EXPECT_EQ(s.m().video.CursorCol(), 26 + 26);
  // The bracketed word is reverse video with a blank either side; then 07h.
  EXPECT_EQ(s.Attr(14, 8), 0x07);
  // Each bracket takes up one cell: '[' lands on column 15, Enter on 16 to 20 and ']' on 21.
  for (int col = 15; col <= 21; ++col) EXPECT_EQ(s.Attr(col, 8), 0x70) << col;
  EXPECT_EQ(s.Attr(22, 8), 0x07);
}

TEST(HelpWindow, RestoresTheWorkArea) {
  ScreenMachine s;
  FillScreen();
  std::string before = s.Screen(true);
  HideCursor();
  s.Keys({KeyFor('q'), kKeyAltH, kKeyEsc, kKeyEnter});
  HelpMsg(kLines);
  EXPECT_TRUE(s.presenter().keys.empty());
  EXPECT_FALSE(s.m().video.CursorVisible());
  // Rows 5 and 24 keep the caption and key line of the help page; they lie outside the saved area,
  // rows 6 to 22.
  for (int row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    std::string expected(80, char('a' + row));
    if (row == 5) {
      expected.replace(6, 40, std::string(40, '\xC4'));
      expected.replace(6, 6, " Help ");
    }
    if (row == 24) {
      expected.replace(6, 68, std::string(68, '\xC4'));
      expected.replace(8, 60, " Press  Alt-H  for help, or  Ctrl-C  to abort installation. ");
    }
    EXPECT_EQ(s.Row(row), expected);
  }
  EXPECT_EQ(s.Attr(5, 6), 0x70);
  EXPECT_EQ(s.Attr(74, 22), 0x70);

  // A second page uses the same save buffer.
  size_t available = HeapAvailable();
  s.Keys({kKeyEnter});
  HelpMsg(kLines);
  EXPECT_EQ(HeapAvailable(), available);
  EXPECT_EQ(s.Row(10), std::string(80, 'a' + 10));
}

TEST(HelpWindow, NoMemoryForTheSaveBuffer) {
  machine::MachineConfig config;
  // Too small for the work area's save buffer: 70 columns by 17 rows at 2 bytes a cell, plus a
  // 4-byte header, is 2384.
  config.heap = 2048;
  ScreenMachine s(config);
  EXPECT_EQ(s.Catch([] { HelpMsg(kLines); }), 2);
  EXPECT_EQ(s.Trimmed(0), "Not enough memory to complete installation!");
  EXPECT_NE(s.Trimmed(1).find(" free) (HelpMsg.savBuf)"), std::string::npos);
}

TEST(HelpWindow, PaintHelpText) {
  ScreenMachine s;
  // %l makes column 3 the left margin, which is where the \r in the text returns to for d.
  ScrPrintf("%c%p%l", 0x0F, 3, 2);
  PaintHelpText("a[b]c\rd");
  EXPECT_EQ(s.Trimmed(2), "   a b c");
  EXPECT_EQ(s.Trimmed(3), "   d");
  EXPECT_EQ(s.Attr(3, 2), 0x0F);
  EXPECT_EQ(s.Attr(4, 2), 0x70);
  EXPECT_EQ(s.Attr(6, 2), 0x70);
  EXPECT_EQ(s.Attr(7, 2), 0x07);
  EXPECT_EQ(s.Attr(3, 3), 0x07);
}

}  // namespace
