/*
 * Checks the line editor through its edited text, the cells it draws, its cursor and the key that
 * ended it. A test places the cursor with ScrPrintf, and the editor takes that position as the
 * left end of its field. Queued keys then drive the edit; a list without a closing key ends the
 * run with 75, which lets a test look at the screen in the middle of an edit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "install/abort.h"
#include "support/screen_machine.h"
#include "tui/key_feed.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

using tui_test::Feed;
using tui_test::Join;
using tui_test::KeyFor;
using tui_test::kKeyCtrlA;
using tui_test::kKeyF1;
using tui_test::kPathFilter;
using tui_test::Repeat;
using tui_test::ScreenMachine;
using tui_test::Typed;

// One edit from start to end: the text of entry, the field width, the keys, and what must be left
// afterwards. The expected field may be shorter than width, as the loop pads it with blanks.
struct EditCase {
  const char* name;
  std::string text;
  int width;
  std::vector<KeyCode> keys;
  std::string result;
  const char* field;  // the field as shown at the end, or null
  int cursor;         // cursor column right of the field origin, or -1
  KeyCode key;
  int beeps;
};

// The scrolling cases follow from w1 = width - 1, here 9. Fifteen letters with the cursor at the
// end show from index 15 - 9 = 6, that is from G. Nine Lefts put the cursor on G in the first
// column; Backspace then deletes F and moves the view back by 9 / 2 = 4 to index 2, so the field
// starts with C and the cursor, now at index 5, stands in column 3.
TEST(EditLine, KeySequences) {
  const std::string abc15 = "ABCDEFGHIJKLMNO";
  // The buffer has 144 bytes, so 143 characters and the closing zero fill it, and 142 leave room
  // for one more.
  const std::string full(143, 'P'), almost(142, 'P');
  // Refused characters and unusable keys beep once each: "* ?" and a tab make four. Movement or
  // deletion with nothing to do, and typing into a full text, stay silent. Esc gives back the text
  // of entry even after typing and deleting.
  const EditCase cases[] = {
      {"cursor starts behind the text",
       "ABC",
       10,
       {kKeyEnter},
       "ABC",
       "ABC       ",
       3,
       kKeyEnter,
       0},
      {"a long text shows its last w1 characters",
       abc15,
       10,
       {kKeyEnter},
       abc15,
       "GHIJKLMNO ",
       9,
       kKeyEnter,
       0},
      {"Home shows the start",
       abc15,
       10,
       {kKeyHome, kKeyEnter},
       abc15,
       "ABCDEFGHIJ",
       0,
       kKeyEnter,
       0},
      {"End after Home puts the cursor in the last column",
       abc15,
       10,
       {kKeyHome, kKeyEnd, kKeyEnter},
       abc15,
       "GHIJKLMNO ",
       9,
       kKeyEnter,
       0},
      {"Left past the view scrolls by one", abc15, 10, Join({Repeat(kKeyLeft, 10), {kKeyEnter}}),
       abc15, "FGHIJKLMNO", 0, kKeyEnter, 0},
      {"Left at the start stays",
       "AB",
       10,
       {kKeyHome, kKeyLeft, kKeyEnter},
       "AB",
       "AB",
       0,
       kKeyEnter,
       0},
      {"Right at the end stays",
       abc15,
       10,
       {kKeyRight, kKeyEnter},
       abc15,
       "GHIJKLMNO ",
       9,
       kKeyEnter,
       0},
      {"Right past the view scrolls by one", abc15, 10,
       Join({{kKeyHome}, Repeat(kKeyRight, 10), {kKeyEnter}}), abc15, "BCDEFGHIJK", 9, kKeyEnter,
       0},
      {"Backspace left of the view scrolls back by w1/2", abc15, 10,
       Join({Repeat(kKeyLeft, 9), {kKeyBackspace, kKeyEnter}}), "ABCDEGHIJKLMNO", "CDEGHIJKLM", 3,
       kKeyEnter, 0},
      {"the Backspace scroll stops at the start", abc15, 10,
       Join({Repeat(kKeyLeft, 13), {kKeyBackspace, kKeyEnter}}), "ACDEFGHIJKLMNO", "ACDEFGHIJK", 1,
       kKeyEnter, 0},
      {"Backspace at the start does nothing",
       "AB",
       10,
       {kKeyHome, kKeyBackspace, kKeyEnter},
       "AB",
       "AB",
       0,
       kKeyEnter,
       0},
      {"overwrite replaces under the cursor, upper-cased", "ABC", 10,
       Join({{kKeyLeft, kKeyLeft}, Typed("x"), {kKeyEnter}}), "AXC", "AXC", 2, kKeyEnter, 0},
      {"insert moves the rest right", "ABC", 10,
       Join({{kKeyIns, kKeyLeft, kKeyLeft}, Typed("x"), {kKeyEnter}}), "AXBC", "AXBC", 2, kKeyEnter,
       0},
      {"typing past the field scrolls", "ABCDEFGHI", 10, Join({Typed("jk"), {kKeyEnter}}),
       "ABCDEFGHIJK", "CDEFGHIJK ", 9, kKeyEnter, 0},
      {"Del removes under the cursor",
       "ABC",
       10,
       {kKeyHome, kKeyDel, kKeyEnter},
       "BC",
       "BC",
       0,
       kKeyEnter,
       0},
      {"Del at the end does nothing",
       "ABC",
       10,
       {kKeyDel, kKeyEnter},
       "ABC",
       "ABC",
       3,
       kKeyEnter,
       0},
      {"Ctrl-End cuts at the cursor",
       "ABCDE",
       10,
       {kKeyLeft, kKeyLeft, kKeyCtrlEnd, kKeyEnter},
       "ABC",
       "ABC",
       3,
       kKeyEnter,
       0},
      {"Ctrl-End at the end changes nothing",
       "ABCDE",
       10,
       {kKeyCtrlEnd, kKeyEnter},
       "ABCDE",
       "ABCDE",
       5,
       kKeyEnter,
       0},
      {"Ctrl-Home deletes before the cursor",
       "ABCDE",
       10,
       {kKeyLeft, kKeyLeft, kKeyCtrlHome, kKeyEnter},
       "DE",
       "DE",
       0,
       kKeyEnter,
       0},
      {"Ctrl-Home at 0 changes nothing",
       "ABCDE",
       10,
       {kKeyHome, kKeyCtrlHome, kKeyEnter},
       "ABCDE",
       "ABCDE",
       0,
       kKeyEnter,
       0},
      {"Esc puts the text of entry back", "ABC", 10,
       Join({Typed("xy"), {kKeyHome, kKeyDel, kKeyEsc}}), "ABC", nullptr, -1, kKeyEsc, 0},
      {"the filter's refused characters beep", "", 10,
       Join({Typed("* ?"), {0x0F09}, Typed("c"), {kKeyEnter}}), "C", "C", 1, kKeyEnter, 4},
      {"unusable keys beep",
       "AB",
       10,
       {kKeyAltH, kKeyF1, kKeyUp, kKeyCtrlA, 0x00E1, kKeyEnter},
       "AB",
       "AB",
       2,
       kKeyEnter,
       5},
      {"a full text takes no more characters", full, 57, Join({Typed("z"), {kKeyEnter}}), full,
       nullptr, 56, kKeyEnter, 0},
      {"a full text takes no insertion", full, 57,
       Join({{kKeyIns, kKeyHome}, Typed("z"), {kKeyEnter}}), full, nullptr, 0, kKeyEnter, 0},
      {"overwrite still works on a full text", full, 57,
       Join({{kKeyHome}, Typed("z"), {kKeyEnter}}), "Z" + full.substr(1), nullptr, 1, kKeyEnter, 0},
      {"one short of full appends", almost, 57, Join({Typed("z"), {kKeyEnter}}), almost + "Z",
       nullptr, 56, kKeyEnter, 0},
      {"one short of full inserts", almost, 57,
       Join({{kKeyIns, kKeyHome}, Typed("z"), {kKeyEnter}}), "Z" + almost, nullptr, 1, kKeyEnter,
       0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenMachine s;
    Feed(s, c.keys);
    char buffer[144] = {};
    // The buffer starts as zeros and its last byte is not copied to, so the text is closed even at
    // full length.
    std::strncpy(buffer, c.text.c_str(), sizeof buffer - 1);
    // Puts the cursor at column 10, row 5, the field origin that the checks below count from.
    ScrPrintf("%p", 10, 5);
    KeyCode k = EditLine(buffer, c.width, 144, kPathFilter);
    EXPECT_EQ(k, c.key);
    EXPECT_EQ(std::string(buffer), c.result);
    if (c.field) {
      std::string field = c.field;
      // Padding to the full width also checks that characters left behind by a deletion have been
      // blanked.
      field.resize(size_t(c.width), ' ');
      EXPECT_EQ(s.Row(5).substr(10, size_t(c.width)), field);
    }
    if (c.cursor >= 0) {
      EXPECT_EQ(s.m().video.CursorCol(), 10 + c.cursor);
    }
    // The row must stay the same whatever the keys did; scrolling happens inside the field.
    EXPECT_EQ(s.m().video.CursorRow(), 5);
    EXPECT_EQ(s.presenter().beeps, c.beeps);
    // Keys left over would mean that the editor ended before the closing key.
    EXPECT_TRUE(s.presenter().keys.empty());
  }
}

// The overwrite cursor is the cell's two bottom lines, the insert cursor a
// block; the shape of entry comes back at the end.
TEST(EditLine, CursorShapes) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    int exitStatus;
    // The first line of the cursor in its cell: 6 for overwrite, 0 for insert, 2 for the shape set
    // before the edit. The last line is 7 in each case.
    uint8_t start;
  } const cases[] = {
      {"overwrite while editing", {}, 75, 6},
      {"insert while editing", {kKeyIns}, 75, 0},
      {"back to overwrite", {kKeyIns, kKeyIns}, 75, 6},
      {"shape of entry after Enter", {kKeyIns, kKeyEnter}, -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenMachine s;
    Feed(s, c.keys);
    // Differs from both editing shapes, so that a restored cursor can be told from one the editor
    // left behind.
    SetCursorShape(2, 7);
    char buffer[144] = "A";
    // Without Enter the keys run out in mid-edit, giving 75 and leaving the editing shape to be
    // read. With Enter the editor returns, Catch gives -1 and the shape of entry is back.
    EXPECT_EQ(s.Catch([&] { EditLine(buffer, 10, 144, ""); }), c.exitStatus);
    EXPECT_EQ(s.m().video.CursorStart(), c.start);
    EXPECT_EQ(s.m().video.CursorEnd(), 7);
  }
}

TEST(EditLine, BoundsOfTheBuffer) {
  ScreenMachine s;
  // No keys are queued yet, so a null buffer has to be answered with Esc before the first wait.
  EXPECT_EQ(EditLine(nullptr, 10, 144, ""), kKeyEsc);
  // A text without its zero within the capacity is cut there, never read past.
  char small[8];
  std::memset(small, 'Q', sizeof small);
  // The cut leaves seven characters and the zero in eight bytes. The text is then full, so the r
  // is dropped without a change.
  s.Keys({KeyFor('r'), kKeyEnter});
  EXPECT_EQ(EditLine(small, 4, sizeof small, ""), kKeyEnter);
  EXPECT_STREQ(small, "QQQQQQQ");
  // A field of width 1 scrolls by nothing; editing still stays within the text.
  char one[144] = "AB";
  // The two Backspaces remove B and A, so the c lands in an empty text.
  s.Keys({kKeyBackspace, kKeyBackspace, KeyFor('c'), kKeyEnter});
  ScrPrintf("%p", 0, 3);
  EXPECT_EQ(EditLine(one, 1, 144, ""), kKeyEnter);
  EXPECT_STREQ(one, "C");
}

// InputLine draws the field in its own attribute and starts over after Esc, so one call can span
// several edits.
TEST(InputLine, FieldAndEsc) {
  ScreenMachine s;
  char path[144] = "C:\\TARN3AB";
  // The x makes the text eleven characters long, Esc puts the ten of entry back, and q is then
  // appended to those. Had Esc not restored the text, the X would still be there.
  s.Keys({KeyFor('x'), kKeyEsc, KeyFor('q')});
  ScrPrintf("%p", 5, 8);
  // Keys run out while the second edit waits.
  EXPECT_EQ(s.Catch([&] { InputLine(path, 57); }), 75);
  EXPECT_STREQ(path, "C:\\TARN3ABQ");
  // Ten characters and the Q put the cursor eleven columns right of the origin.
  EXPECT_EQ(s.m().video.CursorCol(), 5 + 11);
  EXPECT_EQ(s.m().video.CursorStart(), 6);
  EXPECT_EQ(s.Attr(5, 8), 0x70);
  // The field covers columns 5 to 5 + 57 - 1 = 61; column 62 must keep the normal attribute.
  EXPECT_EQ(s.Attr(61, 8), 0x70);
  EXPECT_EQ(s.Attr(62, 8), 0x07);

  ScreenMachine t;
  char dest[144] = "C:\\TARN3\\A";
  t.Keys({kKeyEnter});
  ScrPrintf("%p", 5, 8);
  // Enter, unlike Esc, ends InputLine and is returned.
  EXPECT_EQ(InputLine(dest, 57), kKeyEnter);
  EXPECT_EQ(t.m().video.CursorCol(), 5 + 10);
  // The field's attribute is still the window's text attribute after the return, so a caller that
  // prints next has to set its own.
  EXPECT_EQ(currentWindow->textAttr, 0x70);
}

}  // namespace
