// An installation typed in the terminal (through tmux), recorded with
// --record-keys, then replayed with --keys: the same end, screen and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/run_binary.h"
#include "support/test_machine.h"
#include "support/tmux_session.h"

namespace {

using Json = nlohmann::json;
using testing_support::ShellQuoted;
using testing_support::TempDir;
using testing_support::TmuxSession;

// Both the typed run and its replay get this clock, so times taken from it cannot make their files
// differ.
constexpr const char* kClock = "1995-03-04 05:06:08";

// Types a whole installation into a tmux session, feeds the recorded script to a second run with
// its own destination, and compares the two through their reports, final screens and file trees.
// Both runs read the same demo disks.
TEST(RecordKeys, AnInteractiveInstallationReplays) {
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir work;
  std::string demo = work.str() + "/demo";
  ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  std::string c1 = work.Sub("c1"), c2 = work.Sub("c2");
  std::string recorded = work.str() + "/recorded.keys";

  // The session takes its command as one string for a shell, so each argument is quoted on its
  // own.
  std::string command = ShellQuoted(TARN_BINARY);
  for (const std::string& arg : e2e::DemoSourceArgs(demo)) command += " " + ShellQuoted(arg);
  command += " -C " + ShellQuoted(c1) + " --clock " + ShellQuoted(kClock) + " --record-keys " +
             ShellQuoted(recorded) + " --screen " + ShellQuoted(work.str() + "/typed.txt") +
             " --report " + ShellQuoted(work.str() + "/typed.json");
  {
    // The terminal has 26 rows: 25 for the installer's screen and one for the status line below
    // it, where texts such as "A: PRINTER 2/4" are awaited. The inner scope ends the session
    // before the run's files are read.
    TmuxSession tmux(work, 80, 26, command);
    struct Step {
      const char* waitFor;
      const char* keys;
    };
    // Two disk changes through the disk menu (F12): the Printer Disk is the
    // box's second medium, the Utility Disk its third; Ctrl-\ then cycles to
    // the fourth, the Sample Disk.
    const Step steps[] = {
        {"Welcome to the Tarnwell 3 Installation Program.", "Enter"},
        {"Enter the destination drive and path for Tarnwell 3:", "Enter"},
        {"The directory, C:\\TARN3, does not exist.", "y"},
        {"Place Printer Disk in drive A:", "F12"},
        {"* 1 program [PROGRAM]", "Down Enter"},
        {"A: PRINTER 2/4", "Enter"},
        {"Select Printer", "Enter"},
        {"Would you like to select additional printers? (Y/N):", "n"},
        {"Place Utilities Disk in drive A:", "F12"},
        {"* 2 printer [PRINTER]", "Down Enter"},
        {"A: UTILITY 3/4", "Enter"},
        {"Would you like these sample files copied? (Y/N):", "y"},
        {"Place Sample Disk in drive A:", "C-\\\\"},
        {"A: SAMPLE 4/4", "Enter"},
        {"Would you like to view the README file? (Y/N):", "n"},
    };
    // Each key goes out only after its text is on the screen; sent earlier, it could answer the
    // question before. A disk change takes two or three steps, as the status line must name the
    // new disk before Enter confirms the prompt.
    for (const Step& s : steps) {
      SCOPED_TRACE(s.waitFor);
      ASSERT_TRUE(tmux.WaitFor(s.waitFor)) << tmux.Screen();
      tmux.Keys(s.keys);
    }
    ASSERT_TRUE(tmux.WaitFor("Tarnwell 3 has been successfully installed.", true)) << tmux.Screen();
  }
  std::string script = e2e::ReadFile(recorded);
  // The disks were changed through the menu or with Ctrl-\, but the script records the result, an
  // insert of the named disk, and not the keys that led to it.
  EXPECT_NE(script.find("insert A: printer\n"), std::string::npos) << script;
  EXPECT_NE(script.find("insert A: utility\n"), std::string::npos) << script;
  EXPECT_NE(script.find("insert A: sample\n"), std::string::npos) << script;
  // The script also holds expect lines, so the replay checks the screen as it goes.
  EXPECT_NE(script.find("expect \""), std::string::npos) << script;

  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  // The replay has the same sources and clock but writes to c2, leaving c1 as it was for the
  // comparison.
  args.insert(args.end(), {"-C", c2, "--clock", kClock, "--report", work.str() + "/replay.json"});
  testing_support::BinaryRun replay = testing_support::RunBinary(work, args, script);

  Json typed = Json::parse(e2e::ReadFile(work.str() + "/typed.json"));
  Json replayed = Json::parse(e2e::ReadFile(work.str() + "/replay.json"));
  EXPECT_EQ(typed["outcome"], "complete");
  // The typed run's exit status is read from its report, the replay's from the process itself.
  EXPECT_EQ(replay.status, typed["status"].get<int>()) << replay.stderrText;
  EXPECT_EQ(replayed["outcome"], typed["outcome"]);
  EXPECT_EQ(replay.screen, e2e::ReadFile(work.str() + "/typed.txt"));
  EXPECT_EQ(e2e::TreeDigest(c2), e2e::TreeDigest(c1));
  // Two empty trees would have equal digests too, so the typed run must have written something.
  EXPECT_FALSE(e2e::FileList(c1).empty());

  // The typed run's disk prompts were answered by the user, the replay's by the script.
  ASSERT_EQ(typed["disks"].size(), 3u) << typed["disks"].dump();
  ASSERT_EQ(replayed["disks"].size(), 3u) << replayed["disks"].dump();
  // The sizes asserted above make these indexes valid. Both runs must have asked for the same
  // disks in the same order; only the way they were answered differs.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(typed["disks"][i]["how"], "user");
    EXPECT_EQ(replayed["disks"][i]["how"], "script");
    EXPECT_EQ(replayed["disks"][i]["wanted"], typed["disks"][i]["wanted"]);
  }
}

// A run killed half-way leaves a script that replays up to where it stopped.
TEST(RecordKeys, AKilledRunLeavesAScriptUpToItsLastKey) {
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir work;
  std::string demo = work.str() + "/demo";
  ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  std::string recorded = work.str() + "/recorded.keys";
  std::string command = ShellQuoted(TARN_BINARY);
  for (const std::string& arg : e2e::DemoSourceArgs(demo)) command += " " + ShellQuoted(arg);
  // No clock is fixed here, as this test compares where the replay stops and not the files it
  // writes.
  command += " -C " + ShellQuoted(work.Sub("c1")) + " --record-keys " + ShellQuoted(recorded);
  {
    TmuxSession tmux(work, 80, 26, command);
    ASSERT_TRUE(tmux.WaitFor("Welcome to the Tarnwell 3 Installation Program.")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("Enter the destination drive and path")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("does not exist.")) << tmux.Screen();
    tmux.Keys("y");
    ASSERT_TRUE(tmux.WaitFor("Place Printer Disk in drive A:")) << tmux.Screen();
    // SIGKILL cannot be caught, so the program gets no chance to finish or rename its script. What
    // is found afterwards was written while it ran.
    ASSERT_EQ(std::system(("kill -KILL " + tmux.Pid()).c_str()), 0);
    ASSERT_TRUE(tmux.WaitFor("", true));
  }
  // The script is where a run puts it as it goes: in the temporary file
  // beside the name it was to have.
  EXPECT_FALSE(e2e::Exists(recorded));
  // The end of the temporary name is not known in advance, so the file is found by its prefix.
  // When there is none, left stays empty and the assertion below stops the test.
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(work.path()))
    if (entry.path().filename().string().starts_with(".recorded.keys.tarninst-"))
      left = entry.path().string();
  ASSERT_NE(left, "") << "no temporary file beside " << recorded;
  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  args.insert(args.end(), {"-C", work.Sub("c2")});
  testing_support::BinaryRun replay = testing_support::RunBinary(work, args, e2e::ReadFile(left));
  // A run ends with 75 when its keys run out. The last recorded answer is the y that creates the
  // directory, so the replay copies the program disk and stops at the same printer prompt.
  EXPECT_EQ(replay.status, 75) << replay.stderrText;
  EXPECT_TRUE(testing_support::Has(replay.screen, "Place Printer Disk in drive A:"))
      << replay.screen;
}

}  // namespace
