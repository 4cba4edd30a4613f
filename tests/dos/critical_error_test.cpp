/*
 * Drives the critical error box through real drive failures and through direct calls of the
 * handler. Keys are scripted ahead in the step presenter; when the box waits for a key, the
 * presenter keeps a picture of the screen, runs the step's callback and hands the key over. The
 * tests then compare those pictures, the handler's answer and the final screen with what stood
 * there before the error. Keys must therefore be queued before the call that fails.
 */
#include "dos/critical_error.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/state.h"
#include "support/screen_machine.h"
#include "support/step_presenter.h"
#include "support/test_data.h"
#include "tui/keys.h"
#include "tui/video.h"

namespace {

using testing_support::KeyFor;
using testing_support::ScreenMachine;
using testing_support::StepPresenter;
using testing_support::TempDir;

using testing_support::Has;

// A colour screen with the handler installed, drive A: holding floppy, and
// every cell under the box different, so that a restore can be checked.
struct CriticalMachine {
  // The steps are set before the body runs, and the picture in before is taken last, so it holds
  // the filled cells that a restore has to bring back.
  explicit CriticalMachine(const TempDir& floppy, bool readOnly = false)
      : sm(Config(floppy, readOnly), true), steps(testing_support::UseSteps(sm)) {
    uint8_t* cells = sm.m().video.MutableCells();
    // Letters repeat after 26 cells and attributes after 127. The two have no common factor, so a
    // pair comes back only after 3302 cells, more than the 2000 on the screen. A restore shifted
    // by even one cell is noticed.
    for (int i = 0; i < 80 * 25; ++i) {
      cells[2 * i] = uint8_t('a' + i % 26);
      cells[2 * i + 1] = uint8_t(i % 127 + 1);
    }
    InstallCriticalError();
    before = sm.Screen(true);
  }

  static machine::MachineConfig Config(const TempDir& floppy, bool readOnly) {
    machine::MachineConfig c;
    machine::MediumArg mediumArg;
    mediumArg.path = floppy.str();
    mediumArg.readOnly = readOnly;
    c.boxA.push_back(mediumArg);
    return c;
  }

  // Must stay declared ahead of steps: members are initialised in declaration order, and UseSteps
  // takes the finished sm.
  ScreenMachine sm;
  StepPresenter& steps;
  std::string before;
};

TEST(CriticalError, RetryAfterInsertingTheDiskGoesOn) {
  TempDir floppy;
  floppy.Write("README", "text");
  CriticalMachine cm(floppy);
  cm.sm.m().drives.Eject('A');
  Window* current = currentWindow;
  // Neither x nor Enter is an answer, so the box stays up and waits again. The callback on R puts
  // the disk back before the retry reaches the drive.
  cm.steps.Key(KeyFor('x'));
  cm.steps.Key(kKeyEnter);
  cm.steps.Key(KeyFor('R'), [](machine::Machine& m) { m.drives.Insert('A', 0); });

  EXPECT_EQ(FileExists("A:\\README"), 1);

  // One picture for each scripted key, which shows that the box was still whole after the refused
  // ones.
  ASSERT_EQ(cm.steps.screens.size(), 3u);
  for (const std::string& screen : cm.steps.screens) {
    EXPECT_TRUE(Has(screen, "║  Drive not ready. Drive A:")) << screen;
    EXPECT_TRUE(Has(screen, "║  Retry or Abort:")) << screen;
  }
  EXPECT_EQ(cm.sm.Screen(true), cm.before) << "the cells under the box come back";
  EXPECT_EQ(cm.steps.beeps, 0) << "refused keys make no sound";
  EXPECT_EQ(currentWindow, current);
}

TEST(CriticalError, BoxLayoutAndAttributes) {
  TempDir floppy;
  CriticalMachine cm(floppy);
  cm.sm.m().drives.Eject('A');
  // No key is scripted, so the run ends with status 75 while the box is still up. That leaves its
  // cells and cursor in video memory for the checks below.
  EXPECT_EQ(cm.sm.Catch([] { FileExists("A:\\README"); }), 75);
  // Row 19 to 22, columns 21 to 58: a blank, the double frame, a blank.
  const machine::Video& v = cm.sm.m().video;
  // Each cell takes two bytes, the character first and its attribute second, hence the factor 2.
  auto cell = [&](int col, int row) { return v.Cells()[(row * 80 + col) * 2]; };
  EXPECT_EQ(cell(21, 19), ' ');
  // Frame characters are code page 437 bytes: C9h, BBh and C8h are the top left, top right and
  // bottom left corners of a double frame.
  EXPECT_EQ(cell(22, 19), 0xC9);
  EXPECT_EQ(cell(57, 19), 0xBB);
  EXPECT_EQ(cell(58, 22), ' ');
  EXPECT_EQ(cell(22, 22), 0xC8);
  // The fill pattern must survive right up to the box: cell 19 * 80 + 20 = 1540 leaves 6 when
  // divided by 26, so a 'g' is expected here.
  EXPECT_EQ(cell(20, 19), 'a' + (19 * 80 + 20) % 26) << "left of the box";
  EXPECT_EQ(cell(59, 22), 'a' + (22 * 80 + 59) % 26) << "right of the box";
  EXPECT_EQ(cell(25, 20), 'D');
  EXPECT_EQ(cm.sm.Attr(25, 20), 0x4F);
  EXPECT_EQ(cm.sm.Attr(21, 19), 0x4F);
  EXPECT_EQ(cell(25, 21), 'R');
  // The letters that answer the box stand out: 4Bh is light cyan on red, against 4Fh, white on
  // red, for the rest. "Retry or " is 9 characters long, which puts the A at column 25 + 9 = 34.
  EXPECT_EQ(cm.sm.Attr(25, 21), 0x4B);
  EXPECT_EQ(cm.sm.Attr(26, 21), 0x4F);
  EXPECT_EQ(cell(34, 21), 'A');
  EXPECT_EQ(cm.sm.Attr(34, 21), 0x4B);
  EXPECT_EQ(v.CursorRow(), 21);
  // The text starts at column 25 and is 16 characters long with its final blank: 25 + 16 = 41.
  EXPECT_EQ(v.CursorCol(), 41) << "after \"Retry or Abort: \"";
}

TEST(CriticalError, AbortEndsWithStatus1) {
  TempDir floppy;
  CriticalMachine cm(floppy);
  cm.sm.m().drives.Eject('A');
  cm.steps.Key(KeyFor('a'));
  // Abort ends the program from inside GetVolumeLabel, and Catch turns that into the status. The
  // small letter is accepted like the capital.
  EXPECT_EQ(cm.sm.Catch([] { GetVolumeLabel('A'); }), 1);
}

TEST(CriticalError, WriteToAReadOnlyDisk) {
  TempDir floppy;
  CriticalMachine cm(floppy, true);
  cm.steps.Key(KeyFor('A'));
  EXPECT_EQ(cm.sm.Catch([] { DosCreate("A:\\NEW.TXT", 0); }), 1);
  ASSERT_EQ(cm.steps.screens.size(), 1u);
  EXPECT_TRUE(Has(cm.steps.screens[0], "║  Write-protected disk. Drive A:"));
}

// Two errors in a row: the box comes twice and the screen is whole after each.
TEST(CriticalError, RetryOnAStillEmptyDriveAsksAgain) {
  TempDir floppy;
  CriticalMachine cm(floppy);
  cm.sm.m().drives.Eject('A');
  // This retry comes without a disk, so the same call fails again and the second box opens.
  cm.steps.Key(KeyFor('r'));
  cm.steps.Key(KeyFor('r'), [](machine::Machine& m) { m.drives.Insert('A', 0); });
  // The disk has no label, so a null pointer is the proper answer of a retry that worked.
  EXPECT_EQ(GetVolumeLabel('A'), nullptr);
  ASSERT_EQ(cm.steps.screens.size(), 2u);
  EXPECT_TRUE(Has(cm.steps.screens[1], "Drive not ready. Drive A:"));
  EXPECT_EQ(cm.sm.Screen(true), cm.before);
}

// The box shows its own cursor; afterwards the start-up window is current again
// with its cursor position, shape and visibility, whatever window was current
// when the error struck.
TEST(CriticalError, StartUpWindowAndItsCursorComeBack) {
  const struct {
    const char* name;
    bool hidden;
    bool otherWindow;
  } cases[] = {
      {"hidden cursor", true, false},
      {"shown cursor", false, false},
      {"error inside another window", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir floppy;
    CriticalMachine cm(floppy);
    const machine::Video& v = cm.sm.m().video;
    // Taken before the other window opens, so the third case expects this window back and not the
    // one that was current at the error.
    Window* screen = currentWindow;
    SetCursor(10, 3);
    SetCursorShape(4, 5);
    if (c.hidden) HideCursor();
    Window other;
    Rect r = {2, 2, 12, 6};
    if (c.otherWindow) OpenWindow(&other, &r);
    bool shownInBox = false;
    // The callback samples the cursor while the box waits. The -1 start values cannot pass for a
    // position if it never runs.
    int boxRow = -1, boxCol = -1;
    cm.steps.Key(KeyFor('R'), [&](machine::Machine&) {
      shownInBox = v.CursorVisible();
      boxRow = v.CursorRow();
      boxCol = v.CursorCol();
    });
    // Called directly, with no drive fault behind it: code 2 is "drive not ready", and the answer
    // 1 tells DOS to retry.
    EXPECT_EQ(CriticalError(0x00, 0, 2), 1);
    EXPECT_TRUE(shownInBox);
    EXPECT_EQ(boxRow, 21);
    EXPECT_EQ(boxCol, 41);
    EXPECT_EQ(currentWindow, screen);
    EXPECT_EQ(v.CursorVisible(), !c.hidden);
    EXPECT_EQ(v.CursorRow(), 3);
    EXPECT_EQ(v.CursorCol(), 10);
    if (!c.hidden) {
      EXPECT_EQ(v.CursorStart(), 4);
      EXPECT_EQ(v.CursorEnd(), 5);
    }
  }
}

// The handler as DOS calls it: AH, AL and the code in DI's low byte.
TEST(CriticalError, TextsForEachKindOfError) {
  // Bit 7 of AH marks an error that is not a disk's, so the line names no drive; the blanks after
  // the full stop check that. Otherwise AL counts drives from 0 for A:. The action is DOS's own
  // code, 1 for retry and 2 for abort. DI 0104h must give the text of code 4, since only the low
  // byte counts.
  const struct {
    const char* name;
    uint8_t ah, al;
    uint16_t di;
    char key;
    const char* line;
    uint8_t action;
  } cases[] = {
      {"printer error has no drive", 0x80, 0, 9, 'R', "║  Printer out of paper.   ", 1},
      {"drive B:, read", 0x00, 1, 11, 'r', "║  Read fault. Drive B:", 1},
      {"write to drive A:", 0x01, 0, 10, 'A', "║  Write fault. Drive A:", 2},
      {"high byte of DI ignored", 0x00, 0, 0x0104, 'a', "║  (CRC) data error. Drive A:", 2},
      {"code above 12", 0x00, 2, 15, 'R', "║  General failure. Drive C:", 1},
      {"code 255", 0x80, 0, 0xFF, 'R', "║  General failure.   ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir floppy;
    CriticalMachine cm(floppy);
    cm.steps.Key(KeyFor(c.key));
    EXPECT_EQ(CriticalError(c.ah, c.al, c.di), c.action);
    ASSERT_EQ(cm.steps.screens.size(), 1u);
    EXPECT_TRUE(Has(cm.steps.screens[0], c.line)) << cm.steps.screens[0];
    EXPECT_EQ(cm.sm.Screen(true), cm.before);
  }
}

}  // namespace
