/*
 * Runs whole machines on key scripts and checks the exit status, the keys the program got, the
 * messages on stderr and the screens saved. The fixture writes the script into a temporary
 * directory and hands machine::Run a small program that draws on the screen and, for most tests,
 * records its key reads in a global vector. The tests then compare that record, the captured
 * messages and the screen files. Two runs in one test add to the same record unless it is cleared
 * between them, while the captured messages are replaced by each run of a script.
 */
#include "machine/frontend/script_presenter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;

// What the little program below saw at each of its key reads.
struct Seen {
  // The scan code is in the high byte and the character in the low one: 1E61h is scan code 1Eh
  // with 'a' (61h).
  uint16_t key;
  bool waitingBefore;  // INT 16h AH=01h found a key before the read
  // Counted from 0, and -1 when the drive is empty: position 2 of a script shows here as 1.
  int inDriveA;        // the box index in drive A: once the key came
  bool breakPending;
};
// Global because the program is a plain function pointer and gets no argument through which a test
// could pass its own vector.
std::vector<Seen> seen;

// Writes character and attribute pairs straight into the 80-column cells of the running machine.
// Nothing is cleared first, so a shorter text leaves the tail of a longer one, and text past
// column 79 runs on into the next row.
void Show(int row, const std::string& text) {
  uint8_t* cells = Current().video.MutableCells();
  for (size_t i = 0; i < text.size(); ++i) {
    cells[(row * 80 + int(i)) * 2] = uint8_t(text[i]);
    cells[(row * 80 + int(i)) * 2 + 1] = 0x07;
  }
}

// Shows "wait N" before its Nth key read and reads keys until the run ends.
int ReadingProgram(int, char**) {
  // The loop has no exit of its own. When the script runs out or an expect fails, the run ends
  // inside ReadKey(), so a record is added only for a key that really came.
  for (int n = 1;; ++n) {
    Show(0, "wait " + std::to_string(n));
    Keyboard& kb = Current().keyboard;
    uint16_t peek = 0;
    // Must come before ReadKey(): it shows whether a key was there before the program began to
    // wait for one.
    bool waiting = kb.KeyWaiting(&peek);
    uint16_t key = kb.ReadKey();
    seen.push_back({key, waiting, Current().drives.Floppy('A')->inDrive, kb.TakeBreak()});
  }
}

// Returns without reading a key, so whatever the script still holds is settled after the program
// has ended.
int QuietProgram(int, char**) {
  Show(0, "all done");
  return 0;
}

class ScriptRun : public testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    // The order counts: disk1 gets index 0 in the box and disk2 index 1, which the insert test
    // relies on.
    for (const char* name : {"disk1", "disk2"}) {
      MediumArg mediumArg;
      mediumArg.path = dir.Sub(name);
      config.boxA.push_back(mediumArg);
    }
    config.keysFile = dir.str() + "/keys.txt";
    config.screenFile = dir.str() + "/screen.txt";
    config.screensDir = dir.str() + "/screens";
  }

  int RunScript(const std::string& script, int (*program)(int, char**) = ReadingProgram) {
    dir.Write("keys.txt", script);
    testing::internal::CaptureStderr();
    int status = machine::Run(config, program);
    errors = testing::internal::GetCapturedStderr();
    return status;
  }

  std::vector<uint16_t> Keys() const {
    std::vector<uint16_t> keys;
    for (const Seen& s : seen) keys.push_back(s.key);
    return keys;
  }

  TempDir dir;
  MachineConfig config;
  std::string errors;
};

TEST_F(ScriptRun, KeysComeOnlyAtAWaitAndTheEndOfTheScriptIs75) {
  EXPECT_EQ(RunScript("a Enter"), 75);
  EXPECT_EQ(Keys(), (std::vector<uint16_t>{0x1E61, 0x1C0D}));
  for (const Seen& s : seen) EXPECT_FALSE(s.waitingBefore);
  EXPECT_NE(errors.find("ran out"), std::string::npos) << errors;
  // One screen per wait, taken before its key: the third wait found no key.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    char name[32];
    std::snprintf(name, sizeof name, "screens/%04d.txt", n);
    EXPECT_EQ(dir.Read(name).substr(0, 7), "wait " + std::to_string(n) + "\n");
  }
  EXPECT_EQ(dir.Read("screens/0004.txt"), "");
  EXPECT_EQ(dir.Read("screen.txt").substr(0, 7), "wait 3\n");
}

TEST_F(ScriptRun, FailedExpectEndsWith65BeforeTheNextKey) {
  EXPECT_EQ(RunScript("expect \"wait 1\" a\nexpect \"wait 2\"\nexpect \"nowhere\"\nb"), 65);
  EXPECT_EQ(Keys(), (std::vector<uint16_t>{0x1E61}));
  EXPECT_NE(errors.find("keys.txt:3: the screen does not show \"nowhere\""), std::string::npos)
      << errors;
  EXPECT_EQ(dir.Read("screen.txt").substr(0, 7), "wait 2\n");
}

TEST_F(ScriptRun, InsertByPositionOrFileNameAndEject) {
  // Each insert or eject takes effect before the key that follows it: position 2 is index 1 at
  // 'a', disk1 is index 0 at 'b', and the drive is empty at 'c'. The drive letter is taken in
  // either case.
  EXPECT_EQ(RunScript("insert A: 2 a insert a: disk1 b eject A: c"), 75);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].inDriveA, 1);
  EXPECT_EQ(seen[1].inDriveA, 0);
  EXPECT_EQ(seen[2].inDriveA, -1);
}

TEST_F(ScriptRun, CtrlBreakRaisesTheBreakWithAZeroKey) {
  EXPECT_EQ(RunScript("Ctrl-Break Ctrl-C"), 75);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].key, 0x0000);
  EXPECT_TRUE(seen[0].breakPending);
  // Ctrl-C is an ordinary key to the BIOS; only the program raises the break for it.
  EXPECT_EQ(seen[1].key, 0x2E03);
  EXPECT_FALSE(seen[1].breakPending);
}

TEST_F(ScriptRun, ABadScriptDoesNotStart) {
  struct Case {
    const char* name;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"unknown key", "Enter\nReturn", "keys.txt:2: unknown key 'Return'"},
      {"position past the box", "a\ninsert A: 3",
       "keys.txt:2: drive A: has 2 media in its box, not 3"},
      {"file name not in the box", "insert A: disk9", "keys.txt:1: drive A: has no medium disk9"},
      {"fixed drive", "eject C:", "keys.txt:1: drive C: is not a floppy drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    EXPECT_EQ(RunScript(c.script), 64);
    // The script is checked as a whole before the program starts: even the good Enter in front of
    // the unknown key is not delivered.
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
}

TEST_F(ScriptRun, MissingScriptFileIsNamed) {
  config.keysFile = dir.str() + "/none.txt";
  testing::internal::CaptureStderr();
  EXPECT_EQ(machine::Run(config, ReadingProgram), 64);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.txt"), std::string::npos);
}

TEST_F(ScriptRun, ExpectAfterTheLastKeyIsCheckedOnTheFinalScreen) {
  EXPECT_EQ(RunScript("expect \"all done\"", QuietProgram), 0);
  EXPECT_EQ(errors, "");
  RunScript("expect \"not done\"", QuietProgram);
  EXPECT_NE(errors.find("keys.txt:1: the final screen does not show \"not done\""),
            std::string::npos)
      << errors;
  EXPECT_EQ(dir.Read("screen.txt").substr(0, 9), "all done\n");
}

TEST(Presenter, WithoutKeysAndWithoutATerminalTheRunRefusesToStart) {
  TempDir dir;
  MachineConfig config;
  MediumArg a;
  a.path = dir.Sub("a");
  config.boxA = {a};
  // Standard input is replaced by /dev/null, so the outcome does not depend on whether the tests
  // are started from a terminal. The duplicate keeps the original open, to be put back once the
  // run is over.
  int saved = dup(STDIN_FILENO);
  int null = open("/dev/null", O_RDONLY);
  dup2(null, STDIN_FILENO);
  testing::internal::CaptureStderr();
  int status = machine::Run(config, QuietProgram);
  std::string errors = testing::internal::GetCapturedStderr();
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(null);
  EXPECT_EQ(status, 64);
  EXPECT_NE(errors.find("not a terminal; give --keys FILE"), std::string::npos) << errors;
}

}  // namespace
}  // namespace machine
