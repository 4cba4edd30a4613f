/*
 * Runs the installer's ways of ending, by abort and by completion, and checks the status and the
 * screen each leaves behind. Each test builds a machine, sets the installer's globals that choose
 * the wording and the destination, and calls the ending function through Catch, which hands back
 * the exit status to the test. The text rows, the cursor and, for completion, DOS's current drive
 * and directory are then read from the same machine, which must therefore outlive the call.
 */
#include "install/abort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/heap.h"
#include "install/frame.h"
#include "install/state.h"
#include "support/screen_machine.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

using testing_support::MatchesGolden;
using testing_support::ScreenMachine;
using testing_support::TempDir;

// A medium backed by a host directory, with every other setting left at its default.
machine::MediumArg Medium(const std::string& dir) {
  machine::MediumArg m;
  m.path = dir;
  return m;
}

// Checks the whole 25-row screen, not just the given rows: whatever lies below them must be blank,
// so text left over from before the ending is caught.
void ExpectRows(ScreenMachine& s, const std::vector<std::string>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(s.Trimmed(int(r)), rows[r]) << "row " << r;
  for (size_t r = rows.size(); r < 25; ++r) EXPECT_EQ(s.Trimmed(int(r)), "") << "row " << r;
}

// Ctrl-C at the welcome page clears the frame away and ends with status 0.
TEST(Abort, CtrlCAtTheWelcomePage) {
  ScreenMachine s;
  freshInstall = 1;
  // Queued before the call, because TitleScreen takes the key while it runs.
  s.Keys({kKeyCtrlC});
  EXPECT_EQ(s.Catch(TitleScreen), 0);
  EXPECT_TRUE(MatchesGolden(s.Screen(true), "install/golden/abort_ctrl_c.txt"));
  EXPECT_EQ(s.Trimmed(2), "--- Installation aborted. ---");
  EXPECT_EQ(s.Attr(0, 2), 0x0F);  // 0Ch, shown bright
  EXPECT_TRUE(s.m().video.CursorVisible());
  EXPECT_EQ(s.m().video.CursorRow(), 3);
  EXPECT_EQ(s.m().video.CursorCol(), 0);
}

// One case for each error class, with the message it puts above the closing line. The cursor must
// end on the row right after the text: row 3 for the user abort's three rows, row 4 for the four
// of the memory error.
TEST(Abort, Classes) {
  struct Case {
    const char* name;
    // Serves twice, as the argument to AbortInstall and as the exit status expected from it.
    int errorClass;
    // The name shown in parentheses in the message; null for the user abort, which shows none.
    const char* text;
    std::vector<std::string> rows;  // "%d" stands for the free byte count
  } const cases[] = {
      {"user abort", kUserAbort, nullptr, {"", "", "--- Installation aborted. ---"}},
      {"out of memory",
       kOutOfMemory,
       "NewCmd",
       {"Not enough memory to complete installation!", "(%d free) (NewCmd)", "",
        "--- Installation aborted. ---"}},
      {"access denied",
       kAccessDenied,
       "C:\\TARN3\\TARN.EXE",
       {"Cannot copy file (C:\\TARN3\\TARN.EXE) -- access denied.", "",
        "--- Installation aborted. ---"}},
      {"disk full",
       kDiskFull,
       "B:\\TARN.OVL",
       {"Cannot copy file (B:\\TARN.OVL) -- out of disk space.", "",
        "--- Installation aborted. ---"}},
      {"file not found",
       kFileNotFound,
       "A:\\FONTS\\*.FNT",
       {"Cannot find file (A:\\FONTS\\*.FNT).", "", "--- Installation aborted. ---"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::MachineConfig config;
    // Small enough for the free count to stay under 32767, so the screen shows it as it is;
    // LargeFreeCount covers the other side.
    config.heap = 8 * 1024;
    ScreenMachine s(config);
    // Dirties the top rows first. The user abort expects rows 0 and 1 empty, and the other
    // messages are shorter than 80 columns, so any x or y that survived would show.
    ScrPrintf("%p%l%r%g\r%r%g", 0, 0, 80, 'x', 80, 'y');
    // Hidden here so that the visibility check below proves the abort turned it back on.
    HideCursor();
    // Read before the abort, on the machine the abort will run on, since the message must show
    // this same number.
    std::string count = std::to_string(HeapAvailable());
    EXPECT_EQ(s.Catch([&] { AbortInstall(c.errorClass, c.text); }), c.errorClass);
    std::vector<std::string> rows = c.rows;
    for (std::string& r : rows)
      if (size_t at = r.find("%d"); at != std::string::npos) r.replace(at, 2, count);
    ExpectRows(s, rows);
    EXPECT_TRUE(s.m().video.CursorVisible());
    EXPECT_EQ(s.m().video.CursorRow(), rows.size());
  }
}

TEST(Abort, CtrlCHandlerIsTheUserAbort) {
  ScreenMachine s;
  EXPECT_EQ(s.Catch(CtrlCHandler), 0);
  EXPECT_EQ(s.Trimmed(2), "--- Installation aborted. ---");
}

// The free count is a 16-bit number on the screen.
TEST(Abort, LargeFreeCount) {
  // 200 * 1024 is 204800, far more than a signed 16-bit number can hold. The expected text shows
  // the largest such number, 32767, and not the low bits of the real count.
  machine::MachineConfig config;
  config.heap = 200 * 1024;
  ScreenMachine s(config);
  EXPECT_EQ(s.Catch([] { AbortInstall(kOutOfMemory, "InitCopy.fnames"); }), 2);
  EXPECT_EQ(s.Trimmed(1), "(32767 free) (InitCopy.fnames)");
}

// The wording depends on whether the installation is fresh and, if so, whether it went to a
// floppy. Unlike after an abort, one blank row stays between the text and the cursor: ten rows of
// text fill rows 0 to 9, and the cursor stands on row 11.
TEST(Finish, CompletionScreens) {
  struct Case {
    const char* name;
    int fresh;
    int floppy;
    const char* dest;
    std::vector<std::string> rows;
  } const cases[] = {
      {"fresh onto a hard disk",
       1,
       0,
       "C:\\TARN3",
       {"--- Installation complete. ---", "",
        "Tarnwell 3 has been successfully installed.  The only task",
        "remaining is to configure the program for your specific printer,",
        "printer port, and paper size.  Consult the manual or the program's",
        "on-line help for instructions.", "", "To run Tarnwell now, type:", "", "     TARN"}},
      {"fresh onto a floppy",
       1,
       1,
       "A:\\",
       {"--- Installation complete. ---", "",
        "Tarnwell 3 has been successfully installed.  The only task",
        "remaining is to configure the program for your specific printer,",
        "printer port, and paper size.  Consult the manual or the program's",
        "on-line help for instructions.", "",
        "To run Tarnwell now, place the new program disk in drive A:", "and type:", "",
        "     TARN"}},
      {"add printers",
       0,
       0,
       "C:\\TARN3",
       {"--- Installation complete. ---", "",
        "If you have selected a printer, you will have to configure",
        "Tarnwell 3 for that printer.  Consult the manual for",
        "instructions.  To run Tarnwell 3 now, type:", "", "     TARN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir floppy, fixed;
    fixed.Sub("TARN3");
    machine::MachineConfig config;
    config.boxA.push_back(Medium(floppy.str()));
    config.fixed.push_back({'C', fixed.str()});
    ScreenMachine s(config);
    // Starting on A: makes the C: cases prove that the drive was changed.
    ASSERT_TRUE(s.m().dos.SetStartDirectory("A:\\"));
    freshInstall = int16_t(c.fresh);
    destIsFloppy = int16_t(c.floppy);
    std::strcpy(destPath, c.dest);
    destDrive = c.dest[0];
    HideCursor();
    EXPECT_EQ(s.Catch(FinishInstall), 0);
    ExpectRows(s, c.rows);
    EXPECT_EQ(s.Attr(0, 0), 0x0F);
    EXPECT_EQ(s.m().video.CursorRow(), c.rows.size() + 1);
    EXPECT_EQ(s.m().video.CursorCol(), 0);
    EXPECT_TRUE(s.m().video.CursorVisible());
    // DOS is left in the destination.
    EXPECT_EQ(DosGetDrive(), c.dest[0] - 'A');
    // For the hard disk the directory is checked too. Drive 0 means the current one, and DOS gives
    // the path without drive or leading backslash, hence plain TARN3.
    if (!c.floppy) {
      char dir[64] = {};
      ASSERT_TRUE(DosGetCurrentDir(0, dir));
      EXPECT_STREQ(dir, "TARN3");
    }
  }
}

// A destination that cannot be made current is ignored: the screen comes all the same.
TEST(Finish, MissingDestinationIsIgnored) {
  // This machine has no drive C:, and its floppy is empty, so the path below cannot be entered.
  TempDir floppy;
  machine::MachineConfig config;
  config.boxA.push_back(Medium(floppy.str()));
  ScreenMachine s(config);
  ASSERT_TRUE(s.m().dos.SetStartDirectory("A:\\"));
  freshInstall = 0;
  std::strcpy(destPath, "A:\\NOWHERE");
  EXPECT_EQ(s.Catch(FinishInstall), 0);
  EXPECT_EQ(s.Trimmed(0), "--- Installation complete. ---");
}

}  // namespace
