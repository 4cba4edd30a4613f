/*
 * Drives ViewReadme with queued keys on an emulated machine and checks the captured screens and
 * the heap left afterwards. ReadmeMachine builds the disks and sets the installation globals that
 * ViewReadme works from. A test writes a README into one of the directories, then either calls
 * View or queues its own keys before calling ViewReadme. One screen is kept per key, so after View
 * index 0 is the question, 1 the view as opened and 2 the view after End. Heap checks compare
 * HeapAvailable before and after the run to show what was given back.
 */
#include "install/readme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "dos/heap.h"
#include "install/state.h"
#include "support/screen_machine.h"
#include "support/step_presenter.h"
#include "support/test_data.h"
#include "tui/keys.h"

namespace {

using testing_support::KeyFor;
using testing_support::ScreenMachine;
using testing_support::StepPresenter;
using testing_support::TempDir;

using testing_support::Has;

// Rows count from 0. The expected rows in these tests have no trailing blanks, so an empty row
// compares equal to "".
std::string RowOf(const std::string& screen, int row) {
  size_t at = 0;
  for (int i = 0; i < row; ++i) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

// A hard-disk installation into C:\TARN3, started from A:.
struct ReadmeMachine {
  // A second floppy becomes disk 1 in drive A:'s box, behind the empty disk that starts in the
  // drive.
  explicit ReadmeMachine(size_t heap = 48 * 1024, const TempDir* secondFloppy = nullptr)
      : sm(Config(heap, secondFloppy)), steps(testing_support::UseSteps(sm)) {
    sm.m().dos.SetStartDirectory("A:\\");
    freshInstall = 1;
    std::strcpy(destPath, "C:\\TARN3");
    destDrive = 'C';
    // Counted from 1 for A:, so C: is 3.
    destDriveNumber = 3;
  }

  // Runs while sm is being initialized, so it may use only the members declared before sm, which
  // are the two directories.
  machine::MachineConfig Config(size_t heap, const TempDir* secondFloppy) {
    hardDisk.Sub("TARN3");
    machine::MachineConfig c;
    machine::MediumArg mediumArg;
    mediumArg.path = floppy.str();
    c.boxA.push_back(mediumArg);
    if (secondFloppy) {
      mediumArg.path = secondFloppy->str();
      c.boxA.push_back(mediumArg);
    }
    c.fixed.push_back({'C', hardDisk.str()});
    c.heap = heap;
    return c;
  }

  // Runs the viewer: Y, then End in the view, then Esc. The screen of the
  // view after End has the cursor on the last item.
  void View() {
    steps.Key(KeyFor('y'));
    steps.Key(kKeyEnd);
    // The callback reads the cursor while the view is still up, after End has moved it and before
    // Esc closes the view.
    steps.Key(kKeyEsc, [this](machine::Machine& m) { lastRow = m.video.CursorRow(); });
    ViewReadme();
  }
  // Needs three screens, as at() throws otherwise; the tests assert the count first.
  const std::string& AtEnd() const { return steps.screens.at(2); }

  // Must stay ahead of sm, whose initializer calls Config and takes paths from both directories.
  TempDir floppy, hardDisk;
  ScreenMachine sm;
  StepPresenter& steps;
  int lastRow = -1;
};

// The view's rows start at column 5 with a blank; the text is at column 6.
std::string Shown(const std::string& text) { return text.empty() ? "" : "      " + text; }

// A line is taken in pieces of up to 131 characters, and each item shows at most 68. A line of
// exactly 131 leaves its line end for the next piece, which gives an extra empty item. A blank
// item closes each list.
TEST(Readme, FileIsCutIntoItems) {
  const std::string a131(131, 'a');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> rows;  // the items from the top, the blank last one included
  } cases[] = {
      {"empty file", "", {""}},
      {"three lines", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three", ""}},
      {"no final line feed", "one\r\nlast", {"one", "last", ""}},
      {"line feeds alone", "one\ntwo\n", {"one", "two", ""}},
      {"a 200-character line",
       a131 + std::string(69, 'b') + "\r\nend\r\n",
       {std::string(68, 'a'), std::string(68, 'b'), "end", ""}},
      {"a line of exactly 131", a131 + "\r\nnext\r\n", {std::string(68, 'a'), "", "next", ""}},
      {"Ctrl-Z ends the file", "one\r\ntwo\x1ahidden\r\n", {"one", "two", ""}},
      {"carriage return alone is kept", "a\rb\r\n", {"a\rb", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadmeMachine rm;
    rm.hardDisk.Write("TARN3/README", c.text);
    size_t before = HeapAvailable();
    rm.View();
    ASSERT_EQ(rm.steps.screens.size(), 3u);
    // The first item is on row 6 and the cursor on the last, so "three lines" with its four items
    // ends on row 9.
    EXPECT_EQ(rm.lastRow, 6 + int(c.rows.size()) - 1) << "the number of items";
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string want = Shown(c.rows[i]);
      // The text screen has a glyph for code 13, so the lone carriage return shows as a note.
      if (c.rows[i] == "a\rb") want = "      a♪b";
      EXPECT_EQ(RowOf(rm.AtEnd(), 6 + int(i)), want) << "item " << i;
    }
    EXPECT_TRUE(Has(RowOf(rm.AtEnd(), 5), " View Readme "));
    EXPECT_TRUE(Has(RowOf(rm.AtEnd(), 24), "to view file"));
    EXPECT_FALSE(Has(rm.sm.Trimmed(24), "to view file")) << "key help of type 2 at the end";
    // Only the list view record stays.
    EXPECT_GE(HeapAvailable() + 64, before);
    // Something must stay allocated, and the check above limits it to 64 bytes.
    EXPECT_LT(HeapAvailable(), before);
  }
}

TEST(Readme, QuestionAndAnswerNo) {
  ReadmeMachine rm;
  rm.hardDisk.Write("TARN3/README", "text\r\n");
  rm.steps.Key(KeyFor('n'));
  ViewReadme();
  ASSERT_EQ(rm.steps.screens.size(), 1u);
  const std::string& s = rm.steps.screens[0];
  EXPECT_EQ(RowOf(s, 7), "       There is a special file that has been copied for you which");
  EXPECT_EQ(RowOf(s, 8), "       contains information about Tarnwell 3 that may not be");
  EXPECT_EQ(RowOf(s, 9), "       included in the manual.  This file is named, README.");
  EXPECT_EQ(RowOf(s, 11), "       Would you like to view the README file? (Y/N):");
  // DosGetDrive counts from 0, so 0 is A:, unlike destDriveNumber.
  EXPECT_EQ(DosGetDrive(), 0) << "the drive is not changed";
  EXPECT_TRUE(Has(rm.sm.Trimmed(24), "Ctrl-C"));
}

// With freshInstall at 0 the introduction is left out and the question moves up from row 11 to row
// 7. The destination drive number is 0 here, and the README comes from the start directory.
TEST(Readme, AddPrintersReadsTheStartDirectory) {
  ReadmeMachine rm;
  freshInstall = 0;
  destDriveNumber = 0;
  rm.sm.m().dos.SetStartDirectory("C:\\TARN3");
  std::strcpy(destPath, "C:\\TARN3");
  rm.hardDisk.Write("TARN3/README", "added\r\n");
  rm.View();
  ASSERT_EQ(rm.steps.screens.size(), 3u);
  EXPECT_EQ(RowOf(rm.steps.screens[0], 7), "       Would you like to view the README file? (Y/N):");
  EXPECT_EQ(RowOf(rm.AtEnd(), 6), "      added");
}

// 65,403 bytes is one more than the largest file that can be shown. In both cases no view opens,
// so the heap must return to exactly its former size.
TEST(Readme, MessagesEndTheStep) {
  const struct {
    const char* name;
    size_t size;  // of the README, or 0 for none
    const char* message;
  } cases[] = {
      {"file missing", 0, "The README file was not found!"},
      {"65,403 bytes", 65403, "Not enough memory to view readme file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Large enough that the file's size, and not a shortage of heap, is what brings the message.
    ReadmeMachine rm(128 * 1024);
    if (c.size) rm.hardDisk.Write("TARN3/README", std::string(c.size, 'x'));
    size_t before = HeapAvailable();
    rm.steps.Key(KeyFor('Y'));
    rm.steps.Key(kKeyEnter);
    ViewReadme();
    ASSERT_EQ(rm.steps.screens.size(), 2u);
    EXPECT_TRUE(Has(rm.steps.screens[1], c.message));
    EXPECT_EQ(HeapAvailable(), before);
  }
}

TEST(Readme, LargestFileIsShown) {
  ReadmeMachine rm(128 * 1024);
  std::string text;
  while (text.size() + 80 <= 65402) text += std::string(78, 'x') + "\r\n";
  // The loop stops after 817 lines of 80 bytes, 65,360 in all, so 42 characters are added here.
  // That is also 65402 % 80, the length expected on row 21.
  text += std::string(65402 - text.size(), 'y');
  rm.hardDisk.Write("TARN3/README", text);
  rm.View();
  ASSERT_EQ(rm.steps.screens.size(), 3u);
  EXPECT_EQ(rm.lastRow, 22);
  EXPECT_EQ(RowOf(rm.AtEnd(), 22), "") << "the blank last item";
  EXPECT_EQ(RowOf(rm.AtEnd(), 21), "      " + std::string(65402 % 80, 'y'));
  EXPECT_EQ(RowOf(rm.AtEnd(), 20), "      " + std::string(68, 'x'));
}

// Lines over 262 characters without carriage returns take more room than the
// file; the reads stop at the end of the block instead of running past it.
TEST(Readme, LongLinesNeverRunPastTheTextBlock) {
  ReadmeMachine rm(128 * 1024);
  std::string text;
  // Each line is 300 bytes, 60,000 in total, and is cut into 131 + 131 + 37 characters. The b line
  // is therefore the fourth item, on row 9.
  for (int i = 0; i < 200; ++i) text += std::string(299, char('a' + i % 26)) + "\n";
  rm.hardDisk.Write("TARN3/README", text);
  size_t before = HeapAvailable();
  rm.View();
  ASSERT_EQ(rm.steps.screens.size(), 3u);
  EXPECT_EQ(RowOf(rm.steps.screens[1], 6), "      " + std::string(68, 'a'));
  EXPECT_EQ(RowOf(rm.steps.screens[1], 9), "      " + std::string(68, 'b'));
  EXPECT_EQ(RowOf(rm.AtEnd(), 22), "");
  EXPECT_GE(HeapAvailable() + 64, before) << "every node and the block released";
}

// The block can be had but not a node for every line: the step ends with the
// memory message and gives everything back.
TEST(Readme, NodesRunningOutEndTheStep) {
  // The text takes 6,000 of the 8,192 bytes, which leaves about two bytes for each of the 1,000
  // lines.
  ReadmeMachine rm(8 * 1024);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line\r\n";
  rm.hardDisk.Write("TARN3/README", text);
  size_t before = HeapAvailable();
  rm.steps.Key(KeyFor('y'));
  rm.steps.Key(kKeyEnter);
  ViewReadme();
  ASSERT_EQ(rm.steps.screens.size(), 2u);
  EXPECT_TRUE(Has(rm.steps.screens[1], "Not enough memory to view readme file."));
  EXPECT_EQ(HeapAvailable(), before);
}

// A floppy destination: the request for the new Program Disk, then the
// wrong-disk message until the disk holding the README is in.
TEST(Readme, FloppyDestinationAsksForTheProgramDisk) {
  TempDir copyDisk;
  copyDisk.Write("README", "from the copy\r\n");
  // Only copyDisk holds a README, so the disk that starts in the drive is refused.
  ReadmeMachine rm(48 * 1024, &copyDisk);
  std::strcpy(destPath, "A:\\");
  destDrive = 'A';
  destDriveNumber = 1;
  destIsFloppy = 1;
  auto& s = rm.steps;
  s.Key(KeyFor('y'));
  s.Key(kKeyEnter);
  // The disk is changed as this Enter is delivered, after the wrong-disk message has been
  // captured, so the next check succeeds.
  s.Key(kKeyEnter, [](machine::Machine& m) { m.drives.Insert('A', 1); });
  s.Key(kKeyEsc);
  ViewReadme();
  ASSERT_EQ(s.screens.size(), 4u);
  EXPECT_EQ(RowOf(s.screens[1], 15),
            "          Place your new Program Disk in drive A: and press  Enter :");
  EXPECT_TRUE(Has(s.screens[2], "Incorrect disk!  Place the correct disk in the drive."));
  EXPECT_EQ(RowOf(s.screens[3], 6), "      from the copy");
  // The request stood on this row, and the view must have cleared it.
  EXPECT_EQ(RowOf(s.screens[3], 15), "");
}

}  // namespace
