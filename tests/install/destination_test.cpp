/*
 * Feeds scripted keys to GetDestination and checks the destination globals, DOS's current
 * directory, the directories on the host and the screens shown on the way. The keys for a whole
 * case are queued before the call, since the function does not return between questions. The
 * presenter keeps a screen for each key it is asked for, so the test afterwards walks the same
 * answers again, counting keys to find the screen that belongs to each question. A change to the
 * keys queued in the first walk needs the matching change to the count in the second.
 */
#include "install/destination.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/state.h"
#include "support/disk_presenter.h"
#include "support/test_machine.h"
#include "tui/keys.h"
#include "tui/video.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DiskPresenter;
using testing_support::TempDir;
using testing_support::TestMachine;

// Skips one newline for each row above the wanted one, so row 2 starts after the second newline.
// The row must exist. A last row without a newline is returned to the end of the text.
std::string Row(const std::string& screen, int row) {
  size_t at = 0;
  for (int i = 0; i < row; ++i) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

// The screen shows text from (col, row).
::testing::AssertionResult At(const std::string& screen, int col, int row,
                              const std::string& text) {
  // The line must reach at least to col, as compare throws when the start lies past the end.
  std::string line = Row(screen, row);
  if (line.compare(col, text.size(), text) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " is \"" << line << "\"";
}

// One answer at the field: the text replaced (Home, Ctrl-End, typing), or kept, then Enter.
struct Answer {
  const char* typed;    // null: accept the text shown
  char question;        // Y or N to "Would you like to create it?", 0 when not asked
  const char* message;  // the box that follows, or null
};

// The machine and the answers come first, then the state GetDestination must leave. Refused
// answers leave no mark on that state: only the last answer of a case counts.
struct DestinationCase {
  const char* name;
  int floppies;
  bool tarn3Exists;
  std::vector<Answer> answers;
  // A floppy destination is cut down to the root: both "B:" and "B:\\X" give "B:\\".
  const char* destPath;
  // The drive that really does the work, which need not be the letter typed: on a one-floppy
  // machine B: gives A here, while destDriveNumber stays 2.
  char destDrive;
  // Counted from 1 for A:, so C: is 3.
  int destDriveNumber;
  int destIsFloppy;
  // 1 for the hard disk, whose destClass must then be 3; 0 for the floppy cases, where destClass
  // must be 0.
  int destClassKnown;
  // 1 when the destination shares the drive the program started from. That includes B: on a
  // one-floppy machine, but not B: when there is a second drive.
  int sameDrive;
  const char* current;  // C:'s current directory afterwards, or null for a floppy
};

// Covers a directory that exists, is created, is declined or is refused, then the floppies. A
// missing drive such as Q: is still met with the offer to create the directory, and only the Y
// brings the refusal.
TEST(Destination, AnswersGiveTheDestinationState) {
  const char* const kNoLetter = "You must specify a drive letter!";
  const char* const kCannot = "Cannot create that directory!";
  const DestinationCase cases[] = {
      {"existing directory",
       1,
       true,
       {{nullptr, 0, nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"missing directory created",
       1,
       false,
       {{nullptr, 'Y', nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"N asks again with the answer kept",
       1,
       false,
       {{nullptr, 'N', nullptr}, {nullptr, 'Y', nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"missing parent",
       1,
       true,
       {{"C:\\NEW\\TARN3", 'Y', kCannot}, {"C:\\TARN3", 0, nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"no drive letter",
       1,
       true,
       {{"TARN3", 0, kNoLetter}, {"C:\\TARN3", 0, nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"colon not after the drive letter",
       1,
       true,
       {{"A\\B:", 0, kNoLetter}, {"C:\\TARN3", 0, nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"drive that does not exist",
       1,
       true,
       {{"Q:\\TARN3", 'Y', kCannot}, {"C:\\TARN3", 0, nullptr}},
       "C:\\TARN3",
       'C',
       3,
       0,
       1,
       0,
       "TARN3"},
      {"floppy the program started from",
       1,
       true,
       {{"A:\\TARN3", 0, nullptr}},
       "A:\\",
       'A',
       1,
       1,
       0,
       1,
       nullptr},
      {"B: on a one-floppy machine",
       1,
       true,
       {{"B:", 0, nullptr}},
       "B:\\",
       'A',
       2,
       1,
       0,
       1,
       nullptr},
      {"B: on a two-floppy machine",
       2,
       true,
       {{"B:\\X", 0, nullptr}},
       "B:\\",
       'B',
       2,
       1,
       0,
       0,
       nullptr},
  };
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir hd, a, b;
    // Left out in the cases that answer Y for C:\\TARN3, so the directory found on the host at the
    // end must have been made by the installer.
    if (c.tarn3Exists) hd.Sub("TARN3");
    machine::MachineConfig config;
    machine::MediumArg program;
    program.path = a.str();
    program.label = "PROGRAM";
    config.boxA.push_back(program);
    machine::MediumArg blank;
    blank.path = b.str();
    if (c.floppies == 2) config.boxB.push_back(blank);
    config.floppies = c.floppies;
    config.fixed.push_back({'C', hd.str()});
    TestMachine tm(config);
    DiskPresenter* steps = testing_support::UseDiskSteps(tm);
    ASSERT_TRUE(tm.StartIn("A:\\"));
    tm.StartScreen();
    // The text the field first shows, and so what an answer with null typed accepts in the first
    // round.
    std::strcpy(destPath, "C:\\TARN3");

    for (const Answer& answer : c.answers) {
      if (answer.typed) {
        // Home and Ctrl-End empty the field before typing; otherwise the new text would be mixed
        // with the path already there.
        steps->Key(kKeyHome);
        steps->Key(kKeyCtrlEnd);
        steps->Type(answer.typed);
      }
      steps->Key(kKeyEnter);
      // The letter alone answers the question; no Enter follows it. An Enter queued here would go
      // to the next prompt and shift every later screen.
      if (answer.question) steps->Type(std::string(1, answer.question));
      if (answer.message) steps->Key(kKeyEnter);
    }
    bool floppy = c.current == nullptr;
    if (floppy) steps->Key(kKeyEnter);  // the disk warning
    // Fatal, because the checks below make sense only after GetDestination has come back in the
    // normal way.
    ASSERT_EQ(tm.Catch([] { GetDestination(); }), -1);

    EXPECT_STREQ(destPath, c.destPath);
    EXPECT_EQ(destDrive, c.destDrive);
    EXPECT_EQ(destDriveNumber, c.destDriveNumber);
    EXPECT_EQ(destIsFloppy, c.destIsFloppy);
    EXPECT_EQ(destClassKnown, c.destClassKnown);
    EXPECT_EQ(destClass, c.destClassKnown ? 3 : 0);
    EXPECT_EQ(sameDrive, c.sameDrive);
    if (c.current) {
      char current[64] = {};
      ASSERT_TRUE(DosGetCurrentDir(3, current));
      EXPECT_STREQ(current, c.current);
      EXPECT_TRUE(fs::is_directory(hd.path() / "TARN3"));
      // In the missing-parent case Y was given for C:\\NEW\\TARN3. Only the last directory of a
      // path may be created, so NEW must not appear.
      EXPECT_FALSE(fs::exists(hd.path() / "NEW"));
    }

    // Each answer's screens in order: the field, the question, the message.
    const std::vector<std::string>& screens = steps->screens;
    // Index of the screen to check next; it moves on by the number of keys each step took.
    size_t wait = 0;
    for (const Answer& answer : c.answers) {
      ASSERT_LT(wait, screens.size());
      EXPECT_TRUE(At(screens[wait], 7, 7, "Enter the destination drive and path for Tarnwell 3:"));
      EXPECT_TRUE(At(screens[wait], 7, 10, "You can accept the name above by pressing  Enter ,"));
      EXPECT_TRUE(At(screens[wait], 7, 13, "directory that you specify."));
      // Home and Ctrl-End are two keys, then one for each character, then Enter. Typing "B:" takes
      // 2 + 2 + 1 = 5, and a kept answer takes 1. The missing-parent case adds up to 15 for the
      // first path, 1 for Y, 1 for the message and 11 for the second path, 28 screens in all.
      wait += answer.typed ? 2 + std::strlen(answer.typed) + 1 : 1;
      if (answer.question) {
        ASSERT_LT(wait, screens.size());
        EXPECT_TRUE(At(screens[wait], 7, 10, "The directory, "));
        // The 20 spaces show that the longer help line formerly on this row was wiped: with
        // C:\\TARN3 the question ends ten columns before that line did.
        EXPECT_NE(Row(screens[wait], 10).find(", does not exist." + std::string(20, ' ')),
                  std::string::npos);
        EXPECT_TRUE(At(screens[wait], 7, 11, "Would you like to create it? (Y/N): "));
        EXPECT_FALSE(At(screens[wait], 7, 13, "directory")) << "the help text is erased";
        ++wait;
      }
      if (answer.message) {
        ASSERT_LT(wait, screens.size());
        // Searched for anywhere on the screen, so the box may move without breaking the test.
        EXPECT_NE(screens[wait].find(answer.message), std::string::npos);
        ++wait;
      }
    }
    if (floppy) {
      ASSERT_LT(wait, screens.size());
      const std::string& warning = screens[wait];
      // Indents the table by 16 columns from the text at column 7, so it begins at column 23.
      const std::string table(16, ' ');
      EXPECT_TRUE(At(warning, 7, 7, "You must have blank, freshly formatted disk(s) available to"));
      EXPECT_TRUE(At(warning, 7, 10, "will be using."));
      EXPECT_TRUE(At(warning, 7, 12, table + "Floppy type   disks needed"));
      EXPECT_TRUE(At(warning, 7, 13, table + "---------------------------"));
      EXPECT_TRUE(At(warning, 7, 14, table + "5-1/4  360K        2"));
      EXPECT_TRUE(At(warning, 7, 15, table + "5-1/4  1.2M        1"));
      EXPECT_TRUE(At(warning, 7, 16, table + "3-1/2  720K        1"));
      EXPECT_TRUE(At(warning, 7, 17, table + "3-1/2  1.4M        1"));
      EXPECT_TRUE(At(warning, 7, 19, "If you do not have these disks ready now, press  Ctrl-C "));
      EXPECT_TRUE(At(warning, 7, 21, "prepare them.  Otherwise, press  Enter  to continue:"));
      ++wait;
    }
    // Every recorded screen must be accounted for; a prompt too many or too few fails here even if
    // all the texts matched.
    EXPECT_EQ(wait, screens.size());
  }
}

}  // namespace
