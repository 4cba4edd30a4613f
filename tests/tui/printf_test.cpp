/*
 * Runs formats on an emulated screen and reads back the text, the attributes and the output
 * position. Position, margin, tab width and attribute belong to the current window and outlast a
 * call, while a highlight still waiting for its ] does not. The last test feeds in random formats
 * and looks for stores past video memory.
 */
#include "tui/printf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "support/screen_machine.h"
#include "tui/video.h"

namespace {

using testing_support::ScreenMachine;

// args is passed as an array with its length, so a case can give fewer arguments than its format
// asks for, or the wrong kind.
struct FormatCase {
  const char* name;
  const char* format;
  std::vector<ScrArg> args;
  std::vector<std::string> rows;  // rows 0, 1, ... without trailing blanks
  int col, row;                   // output position afterwards
};

// Each case starts on a blank screen at (0, 0), margin 0, tab width 8.
TEST(ScrPrintf, Directives) {
  // Eleven characters, so %-12s adds one blank, the bar lands in column 12 and output ends at 13.
  const std::string name11 = "ABCDEFGH.IJ";
  // A repeat waits for the next single character: in "%r%sx" with 3 and "ab", the text passes it
  // by and x is written three times. A box leaves the position right of its bottom row, so "a%wx"
  // with a 4 by 2 box at 0, 0 writes x at column 4 of row 1.
  const FormatCase cases[] = {
      {"plain text", "abc", {}, {"abc"}, 3, 0},
      {"repeat 0 with %g writes nothing", "%r%gx", {0, '-'}, {"x"}, 1, 0},
      {"repeat applies to the next character only", "%r x", {3}, {"   x"}, 4, 0},
      {"%s neither uses nor resets the repeat", "%r%sx", {3, "ab"}, {"abxxx"}, 5, 0},
      {"%g takes the repeat", "%r%g%g", {4, '*', '+'}, {"****+"}, 5, 0},
      {"%s writes directives and controls as they are", "%s|", {"%d]\r"}, {"%d]\r|"}, 5, 0},
      {"backspace at column 0 does nothing", "\bab", {}, {"ab"}, 2, 0},
      {"backspace leaves a blank and stays on it", "abc\b", {}, {"ab"}, 2, 0},
      {"backspace then overwrite", "abc\bd", {}, {"abd"}, 3, 0},
      {"tab at column 8 writes 8 blanks", "%p\tx", {8, 0}, {"                x"}, 17, 0},
      {"tab at column 3 writes 5", "abc\tx", {}, {"abc     x"}, 9, 0},
      {"tab stops count from column 0, not the margin",
       "%p%l\tx\r\ty",
       {3, 0},
       {"        x", "        y"},
       9,
       1},
      {"%t sets the tab width", "%t\tx", {4}, {"    x"}, 5, 0},
      {"carriage return to the margin, line feed to 0",
       "%p%lab\rcd\nef",
       {2, 0},
       {"  ab", "  cd", "ef"},
       2,
       2},
      {"%-12s pads an 11-character name", "%-12s|", {name11.c_str()}, {"ABCDEFGH.IJ |"}, 13, 0},
      {"%-12s writes a longer name whole",
       "%-12s|",
       {"ABCDEFGHIJ.KLM"},
       {"ABCDEFGHIJ.KLM|"},
       15,
       0},
      {"%- without digits pads to 0", "%-s|", {"ab"}, {"ab|"}, 3, 0},
      {"%- skips whatever follows the digits", "%-4q|", {"ab"}, {"ab  |"}, 5, 0},
      {"%- at the end of the format ends output", "x%-4", {"ab"}, {"xab"}, 5, 0},
      {"%*s takes width then text", "%*s|", {5, "ab"}, {"ab   |"}, 6, 0},
      {"%d negative", "%d", {-5}, {"-5"}, 2, 0},
      {"%d five digits", "%d", {32767}, {"32767"}, 5, 0},
      {"%d smallest", "%d", {-32768}, {"-32768"}, 6, 0},
      {"%d is 16 bits", "%d|%d", {65535, 65536}, {"-1|0"}, 4, 0},
      {"%w then x: a blank box, then the x", "a%wx", {0, 0, 4, 2}, {"", "    x"}, 5, 1},
      {"%ws single-line box",
       "%ws",
       {0, 0, 6, 3},
       {" \xDA\xC4\xC4\xBF", " \xB3  \xB3", " \xC0\xC4\xC4\xD9"},
       6,
       2},
      {"%wd double-line box, margin at its column",
       "%wd\rx",
       {2, 1, 5, 2},
       {"", "   \xC9\xCD\xBB", "   \xC8\xCD\xBC", "  x"},
       3,
       3},
      {"%% writes one percent sign, repeat untouched", "%r%%x", {3}, {"%xxx"}, 4, 0},
      {"a lone % at the end", "ab%", {}, {"ab"}, 2, 0},
      {"an unknown directive takes no argument", "%q%s", {"hi"}, {"hi"}, 2, 0},
      {"] without %[ is a character", "a]b", {}, {"a]b"}, 3, 0},
      {"missing arguments read as 0 and empty", "%s%d|%p", {}, {"0|"}, 0, 0},
      {"arguments of the other kind read as 0 and empty", "%d%s|", {"x", 7}, {"0|"}, 2, 0},
      {"bytes 80h-FFh and controls are characters", "\x01\xB0\x7F", {}, {"\x01\xB0\x7F"}, 3, 0},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenMachine s;
    ScrPrintfArgs(c.format, c.args.data(), c.args.size());
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(s.Trimmed(int(r)), c.rows[r]) << r;
    // The row after the last expected one must be blank, which catches output that ran on too far.
    EXPECT_EQ(s.Trimmed(int(c.rows.size())), "");
    int col, row;
    GetOutputPos(&col, &row);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
  }
}

TEST(ScrPrintf, StateStaysWithTheWindow) {
  ScreenMachine s;
  // %t takes the 4 and is followed by the plain text "ab". %l takes no argument: it makes the
  // current column, 4, the margin.
  ScrPrintf("%p%l%tab", 4, 2, 4);
  ScrPrintf("\rc\td");  // margin 4, tab width 4 from the earlier call
  EXPECT_EQ(s.Trimmed(3), "    c   d");
  EXPECT_EQ(currentWindow->leftMargin, 4);
  // A box leaves the margin at its column and the position right of its bottom row.
  ScrPrintf("%ws", 10, 10, 6, 3);
  int col, row;
  GetOutputPos(&col, &row);
  EXPECT_EQ(col, 16);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(currentWindow->leftMargin, 10);
  // Output is window-relative.
  Window w;
  Rect r = {40, 20, 60, 23};
  OpenWindow(&w, &r);
  ScrPrintf("%p%lA\rB", 2, 1);
  EXPECT_EQ(s.Char(42, 21), 'A');
  EXPECT_EQ(s.Char(42, 22), 'B');
  // w is a local, so the earlier window has to be current again before w goes out of scope.
  SelectWindow(w.prev);
}

TEST(ScrPrintf, AttributesAndHighlight) {
  ScreenMachine s({}, true);
  ScrPrintf("%cPress %[ Enter ] to continue:%z", 0x4F, 0x70);
  EXPECT_EQ(s.Trimmed(0), "Press  Enter  to continue:");
  EXPECT_EQ(s.Attr(5, 0), 0x4F);
  EXPECT_EQ(s.Attr(6, 0), 0x70);
  EXPECT_EQ(s.Attr(12, 0), 0x70);
  EXPECT_EQ(s.Attr(13, 0), 0x4F);
  EXPECT_EQ(s.m().video.CursorCol(), 26);
  EXPECT_EQ(s.m().video.CursorRow(), 0);

  // A second %[ saves the first highlight's attribute; the ] brings that back.
  ScrPrintf("%p%c%[a%[b]c]d", 0, 1, 0x07, 0x1E, 0x2F);
  EXPECT_EQ(s.Trimmed(1), "abc]d");  // the second ] has no highlight left and is shown
  EXPECT_EQ(s.Attr(0, 1), 0x1E);
  EXPECT_EQ(s.Attr(1, 1), 0x2F);
  // Only one attribute is kept, so the second %[ replaces the 07h saved by the first, and c goes
  // back to 1Eh.
  EXPECT_EQ(s.Attr(2, 1), 0x1E);

  // A pending highlight ends with its call.
  ScrPrintf("%p%c%[x", 0, 2, 0x07, 0x70);
  ScrPrintf("]y");
  EXPECT_EQ(s.Trimmed(2), "x]y");
  // The end of the call drops the pending highlight but not its attribute, so y is still written
  // in 70h.
  EXPECT_EQ(s.Attr(2, 2), 0x70);
}

TEST(ScrPrintf, Fields) {
  ScreenMachine s;
  ScrPrintf("%r-", 10);
  PutField("ABCDEF", 0, 0, 4);
  EXPECT_EQ(s.Trimmed(0), "ABCD------");
  PutField("AB", 0, 0, 4);
  EXPECT_EQ(s.Trimmed(0), "AB  ------");
  PutField(nullptr, 0, 0, 4);
  EXPECT_EQ(s.Trimmed(0), "AB  ------");
  PutField("ABCDEF", 1, 1, 0);
  EXPECT_EQ(s.Trimmed(1), "");
  // A field wider than a row shows at most 79 characters of text, then pads.
  std::string wide(100, 'w');
  // Of the 90 cells, 79 hold text and 11 are blanks: one at the end of row 2 and ten on row 3.
  PutField(wide.c_str(), 0, 2, 90);
  EXPECT_EQ(s.Trimmed(2), std::string(79, 'w'));
  EXPECT_EQ(s.Trimmed(3), "");
}

TEST(ScrPrintf, LongFormatsStayInsideVideoMemory) {
  ScreenMachine s;
  std::string text(5000, 'x');
  // The text starts at row 20 and runs far below the screen, the field width has more digits than
  // a 32-bit int can hold, and the box is larger than the screen.
  ScrPrintf("%p%s%-99999999999s%r%g%ws", 0, 20, text.c_str(), "y", 255, 'z', 0, 30, 200, 100);
  EXPECT_EQ(s.Char(0, 24), 'x');
}

// Arbitrary formats and argument lists never store outside video memory and
// never read past the argument list or a text.
TEST(ScrPrintf, ArbitraryFormats) {
  ScreenMachine s;
  // Offset 8000h is the first byte after the 32 KB video region, so a store running past the end
  // would change the AAh pattern.
  uint8_t* beyond = DosMemory(FarPtr{0x8000, 0xB800}, 64);
  std::memset(beyond, 0xAA, 64);
  std::mt19937 random(1234);
  // The repeated percent signs make directives frequent. The terminating null is left out of the
  // draw, as it would cut a format short.
  const char alphabet[] = "%%%%%cr[]pltgsdw-*z%0123456789\r\n\t\b x\xC4";
  const char* texts[] = {"", "ab", "%s%d]", "\r\n\t\b"};
  for (int round = 0; round < 3000; ++round) {
    std::string format;
    for (int n = int(random() % 24); n > 0; --n)
      format += alphabet[random() % (sizeof alphabet - 1)];
    std::vector<ScrArg> args;
    // At most 5 arguments meet up to 23 format characters, so formats can ask for more than there
    // are. The numbers run from -200 to 499, below zero and beyond the screen.
    for (int n = int(random() % 6); n > 0; --n) {
      if (random() % 3 == 0)
        args.emplace_back(texts[random() % 4]);
      else
        args.emplace_back(int(random() % 700) - 200);
    }
    ScrPrintfArgs(format.c_str(), args.data(), args.size());
  }
  for (int i = 0; i < 64; ++i) EXPECT_EQ(beyond[i], 0xAA) << i;
}

}  // namespace
