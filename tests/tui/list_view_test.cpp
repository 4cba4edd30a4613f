/*
 * Plays scripted keys against list views on an emulated text screen and checks what they return,
 * how they scroll and what they draw. Each test starts a ScreenMachine, links records through
 * Items, builds a view with InitList and hands it to RunList. The machine has to exist first,
 * because the view draws on its screen and takes memory from its heap. Catch gives -1 when RunList
 * returns and 75 when it asks for a key with none left, so a test without a closing key can read
 * the screen as it stood at that wait.
 */
#include "tui/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/heap.h"
#include "install/frame.h"
#include "support/screen_machine.h"
#include "tui/message.h"
#include "tui/video.h"

namespace {

using testing_support::KeyFor;
using testing_support::ScreenMachine;

// Items are any records that begin with the link and the text.
struct Item {
  Item* next;
  const char* text;
  int extra;
};

class Items {
 public:
  // names_ is declared before items_, so it is filled first and its size can set the number of
  // records. The records point into both vectors, so neither may grow afterwards, and a copied
  // Items would still link to the storage of the first.
  explicit Items(std::vector<std::string> names) : names_(std::move(names)), items_(names_.size()) {
    for (size_t i = 0; i < items_.size(); ++i) {
      items_[i].text = names_[i].c_str();
      items_[i].next = i + 1 < items_.size() ? &items_[i + 1] : nullptr;
    }
  }
  Item* First() { return items_.empty() ? nullptr : &items_[0]; }
  // Items are told apart by address, not by text. Null or a pointer from elsewhere gives -1, which
  // the cases use for a view left without a choice.
  int IndexOf(void* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (item == &items_[i]) return int(i);
    return -1;
  }

 private:
  std::vector<std::string> names_;
  std::vector<Item> items_;
};

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("Item " + std::to_string(i));
  return names;
}

const std::vector<std::string> kFruit = {"Apple", "Banana", "Berry", "Cherry"};

// top and current replace the indices InitList set, so a case can start in the middle of a list.
// In returned, -2 means that RunList is not expected to return at all, unlike -1, where it returns
// no item.
struct ListCase {
  const char* name;
  std::vector<std::string> items;
  int height;
  int displayOnly;
  int top, current;  // at the start
  std::vector<KeyCode> keys;
  int expectTop, expectCurrent;
  int returned;  // index of the item returned, -1 for none
};

TEST(ListView, Keys) {
  const auto b = KeyFor('b'), a = KeyFor('a'), c = KeyFor('c');
  // With 25 items in 10 rows, End gives top 15. In the first case PgDn moves from 12 to 22;
  // scrolling by a full page would put the top at 20, so item 22 goes on the last row instead and
  // the top is 22 - 9 = 13. From item 3 with top 0 the full page fits: item 13, top 10.
  const ListCase cases[] = {
      {"PgDn near the end shows the target on the last row",
       Numbered(25),
       10,
       0,
       10,
       12,
       {kKeyPgDn, kKeyEnter},
       13,
       22,
       22},
      {"End", Numbered(25), 10, 0, 0, 0, {kKeyEnd, kKeyEnter}, 15, 24, 24},
      {"End then Home", Numbered(25), 10, 0, 0, 0, {kKeyEnd, kKeyHome, kKeyEnter}, 0, 0, 0},
      {"PgUp from 4 goes to the first item without scrolling",
       Numbered(25),
       10,
       0,
       0,
       4,
       {kKeyPgUp, kKeyEnter},
       0,
       0,
       0},
      {"PgUp scrolls with the highlight, not before the start",
       Numbered(25),
       10,
       0,
       10,
       14,
       {kKeyPgUp, kKeyEnter},
       0,
       4,
       4},
      {"PgDn scrolls with the highlight",
       Numbered(25),
       10,
       0,
       0,
       3,
       {kKeyPgDn, kKeyEnter},
       10,
       13,
       13},
      {"Up on the first item", Numbered(25), 10, 0, 0, 0, {kKeyUp, kKeyEnter}, 0, 0, 0},
      {"Down on the last item",
       Numbered(25),
       10,
       0,
       0,
       0,
       {kKeyEnd, kKeyDown, kKeyEnter},
       15,
       24,
       24},
      {"Down from the last row scrolls by one",
       Numbered(25),
       10,
       0,
       0,
       9,
       {kKeyDown, kKeyEnter},
       1,
       10,
       10},
      {"Up from the first row scrolls by one",
       Numbered(25),
       10,
       0,
       5,
       5,
       {kKeyUp, kKeyEnter},
       4,
       4,
       4},
      {"five items in ten rows never scroll",
       Numbered(5),
       10,
       0,
       0,
       0,
       {kKeyEnd, kKeyPgDn, kKeyEnter},
       0,
       4,
       4},
      {"Esc in selection mode goes to the first item",
       Numbered(25),
       10,
       0,
       0,
       0,
       {kKeyEnd, kKeyEsc},
       0,
       0,
       -2},
      {"letter search wraps to the top", kFruit, 10, 0, 0, 2, {b, kKeyEnter}, 0, 1, 1},
      {"letter search goes down", kFruit, 10, 0, 0, 0, {b, kKeyEnter}, 0, 1, 1},
      {"letter search upwards from the last item", kFruit, 10, 0, 0, 3, {a, kKeyEnter}, 0, 0, 0},
      {"letter search in either case",
       {"apple", "berry"},
       10,
       0,
       0,
       1,
       {KeyFor('A'), kKeyEnter},
       0,
       0,
       0},
      {"only the current item begins with the letter",
       kFruit,
       10,
       0,
       0,
       3,
       {c, kKeyEnter},
       0,
       3,
       3},
      {"no item begins with the letter", kFruit, 10, 0, 0, 1, {KeyFor('z'), kKeyEnter}, 0, 1, 1},
      {"non-letters are ignored",
       kFruit,
       10,
       0,
       0,
       1,
       {KeyFor('1'), KeyFor('['), kKeyEnter},
       0,
       1,
       1},
      {"an empty text never matches", {"Apple", "", "Box"}, 10, 0, 0, 0, {b, kKeyEnter}, 0, 2, 2},
      {"letter search scrolls down", kFruit, 2, 0, 0, 0, {c, kKeyEnter}, 2, 3, 3},
      {"letter search wrapping scrolls back to the top",
       kFruit,
       2,
       0,
       2,
       3,
       {a, kKeyEnter},
       0,
       0,
       0},
      {"display-only: Esc ends the view",
       Numbered(25),
       10,
       1,
       0,
       0,
       {kKeyPgDn, kKeyEsc},
       10,
       10,
       -1},
      {"display-only: Enter, Alt-H and letters do nothing",
       Numbered(25),
       10,
       1,
       0,
       0,
       {kKeyEnter, kKeyAltH, b, kKeyEsc},
       0,
       0,
       -1},
      {"display-only: End and Home",
       Numbered(25),
       10,
       1,
       0,
       0,
       {kKeyEnd, kKeyHome, kKeyEnd, kKeyEsc},
       15,
       24,
       -1},
  };
  for (const ListCase& lc : cases) {
    SCOPED_TRACE(lc.name);
    ScreenMachine s;
    Items items(lc.items);
    ListView* view = InitList(items.First(), 10, 7, 30, lc.height, lc.displayOnly);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->count, int(lc.items.size()));
    // Only the indices are set, not topItem and currentItem, so a case passes only if RunList
    // finds the items from the indices itself.
    view->topIndex = int16_t(lc.top);
    view->currentIndex = int16_t(lc.current);
    for (KeyCode k : lc.keys) s.presenter().keys.push_back(k);
    void* result = nullptr;
    int status = s.Catch([&] { result = RunList(view, nullptr, nullptr); });
    // -2: a selection view that cannot be left; the keys run out.
    EXPECT_EQ(status, lc.returned == -2 ? 75 : -1);
    if (lc.returned != -2) {
      EXPECT_EQ(items.IndexOf(result), lc.returned);
    }
    EXPECT_EQ(view->topIndex, lc.expectTop);
    EXPECT_EQ(view->currentIndex, lc.expectCurrent);
    // A view that returned too early would leave keys in the queue. Keys without effect must also
    // stay silent.
    EXPECT_TRUE(s.presenter().keys.empty());
    EXPECT_EQ(s.presenter().beeps, 0);
  }
}

TEST(ListView, EmptyListReturnsAtOnce) {
  ScreenMachine s;
  // The picture includes the attributes, so a change of colour alone would show too.
  std::string before = s.Screen(true);
  ListView* view = InitList(nullptr, 10, 7, 30, 10, 0);
  EXPECT_EQ(view->count, 0);
  EXPECT_EQ(RunList(view, nullptr, nullptr), nullptr);
  EXPECT_EQ(s.presenter().waits, 0);
  EXPECT_EQ(s.Screen(true), before);
}

TEST(ListView, OutOfMemory) {
  machine::MachineConfig config;
  config.heap = 64;
  ScreenMachine s(config);
  // Takes small blocks until one is refused, so that the request made by InitList must fail. Catch
  // then reports status 2, and row 1 of the screen names InitList.
  while (HeapAlloc(8)) {
  }
  Items items(kFruit);
  EXPECT_EQ(s.Catch([&] { InitList(items.First(), 10, 7, 30, 10, 0); }), 2);
  EXPECT_NE(s.Trimmed(1).find("(InitList)"), std::string::npos);
}

// Rows are cut or padded to the width, the highlight covers the width and
// both blanks, and the box fits around the rows.
TEST(ListView, Drawing) {
  ScreenMachine s;
  Items items({"Short", "A much longer item", "Mid"});
  // The text area starts at column 10, row 8, and is 8 wide and 4 high. With a blank on either
  // side and the frame, the box covers columns 8 to 19 and rows 7 to 12; three items leave the
  // fourth row blank.
  ListView* view = InitList(items.First(), 10, 8, 8, 4, 0);
  view->currentIndex = 1;
  EXPECT_EQ(s.Catch([&] { RunList(view, nullptr, nullptr); }), 75);
  EXPECT_EQ(s.Row(7).substr(7, 15), " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF  ");
  EXPECT_EQ(s.Row(8).substr(7, 15), " \xB3 Short    \xB3  ");
  EXPECT_EQ(s.Row(9).substr(7, 15), " \xB3 A much l \xB3  ");
  EXPECT_EQ(s.Row(10).substr(7, 15), " \xB3 Mid      \xB3  ");
  EXPECT_EQ(s.Row(11).substr(7, 15), " \xB3          \xB3  ");
  EXPECT_EQ(s.Row(12).substr(7, 15), " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9  ");
  for (int col = 8; col <= 19; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(s.Attr(col, 9), col >= 9 && col <= 18 ? 0x70 : 0x07);
    EXPECT_EQ(s.Attr(col, 8), 0x07);
  }
  // The cursor rests on the blank left of the current item: column 10 - 1, row 8 + 1.
  EXPECT_EQ(s.m().video.CursorCol(), 9);
  EXPECT_EQ(s.m().video.CursorRow(), 9);
  EXPECT_EQ(view->topItem, items.First());
  EXPECT_EQ(items.IndexOf(view->currentItem), 1);

  // Display-only: no box, no highlight; the cursor marks the row.
  ScreenMachine d;
  ListView* plain = InitList(items.First(), 10, 8, 8, 2, 1);
  // With three items in two rows, the second Down makes item 2 current and item 1 the top, so
  // "Short" has scrolled away.
  d.Keys({kKeyDown, kKeyDown});
  EXPECT_EQ(d.Catch([&] { RunList(plain, nullptr, nullptr); }), 75);
  EXPECT_EQ(d.Trimmed(7), "");
  EXPECT_EQ(d.Trimmed(8), "          A much l");
  EXPECT_EQ(d.Trimmed(9), "          Mid");
  EXPECT_EQ(d.Trimmed(10), "");
  EXPECT_EQ(d.Attr(9, 9), 0x07);
  EXPECT_EQ(d.m().video.CursorCol(), 9);
  EXPECT_EQ(d.m().video.CursorRow(), 9);
}

TEST(ListView, RowsWiderThanTheBuffer) {
  ScreenMachine s;
  std::string wide(200, 'w');
  Items items({wide});
  // From column 1, a width of 100 passes the right edge, so the text goes on at the start of row
  // 3. Both rows are joined below to read it as one run.
  ListView* view = InitList(items.First(), 1, 2, 100, 1, 1);
  EXPECT_EQ(s.Catch([&] { RunList(view, nullptr, nullptr); }), 75);
  // 81 characters of text, then blanks up to the width.
  std::string row = s.Row(2) + s.Row(3);
  EXPECT_EQ(row.substr(0, 82), " " + std::string(81, 'w'));
  EXPECT_EQ(row.substr(82, 20), std::string(20, ' '));
}

const char* const kHelpLines[] = {"Help for the [list].", nullptr};
void ListHelp() { HelpMsg(kHelpLines); }

// Alt-H shows the help over the list; afterwards the list, the work area and
// the caption are back, with the key help of type 1.
TEST(ListView, HelpRestoresTheScreen) {
  std::vector<std::string> names = Numbered(12);
  {
    SCOPED_TRACE("while the help is shown");
    ScreenMachine s;
    ShowStep("Select printers");
    Items items(names);
    ListView* view = InitList(items.First(), 20, 9, 30, 8, 0);
    size_t freeBefore = HeapAvailable();
    s.Keys({kKeyAltH});
    // The only key opens the help, and the wait for the key that would close it ends the run, so
    // the page is still on the screen.
    EXPECT_EQ(s.Catch([&] { RunList(view, ListHelp, "Select printers"); }), 75);
    EXPECT_EQ(s.Trimmed(8), "         Help for the  list .");
    EXPECT_EQ(s.Trimmed(12), "");
    EXPECT_NE(s.Row(5).find(" Help "), std::string::npos);
    // Columns 5 to 74 and rows 6 to 22 make 70 * 17 cells of two bytes; with 4 bytes of header
    // that is 2384.
    EXPECT_GE(freeBefore - HeapAvailable(), 2384u);  // the save buffer
  }
  ScreenMachine s;
  ShowStep("Select printers");
  Items items(names);
  ListView* view = InitList(items.First(), 20, 9, 30, 8, 0);
  // This run without help gives the picture to compare with. The view keeps its indices, so the
  // next run starts on item 1 and needs no Down.
  s.Keys({kKeyDown, kKeyEnter});
  EXPECT_EQ(items.IndexOf(RunList(view, ListHelp, "Select printers")), 1);
  std::string before = s.Screen(true);

  s.Keys({kKeyAltH, kKeyEnter, kKeyEnter});
  EXPECT_EQ(items.IndexOf(RunList(view, ListHelp, "Select printers")), 1);
  std::string after = s.Screen(true);
  auto lines = [](const std::string& screen) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(screen.substr(start, nl - start));
    return out;
  };
  std::vector<std::string> b = lines(before), a = lines(after);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == 24 || i == 26 + 24) continue;  // the key-help row: text, then attributes
    EXPECT_EQ(a[i], b[i]) << "line " << i;
  }
  EXPECT_NE(s.Row(24).find(" Press  Alt-H  for help, or  Ctrl-C  to abort installation. "),
            std::string::npos);
}

}  // namespace
