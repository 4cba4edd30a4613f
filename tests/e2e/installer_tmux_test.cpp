// The installer in a terminal, driven through tmux: terminals smaller than
// the PC screen with its status line, and what the status line says at a disk
// prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_machine.h"
#include "support/tmux_session.h"

namespace {

using testing_support::ShellQuoted;
using testing_support::TempDir;
using testing_support::TmuxSession;

// Waits (up to 2 s) until the pane no longer shows text.
bool Gone(const TmuxSession& tmux, const std::string& text) {
  for (int i = 0; i < 40; ++i) {
    if (tmux.Screen().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class InstallerTerminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  }
  // The installer with the given sources and an empty drive C:, its exit
  // status printed after it.
  std::string Command(const std::vector<std::string>& sources) {
    std::string command = ShellQuoted(TARN_BINARY);
    for (const std::string& arg : sources) command += " " + ShellQuoted(arg);
    command += " -C " + ShellQuoted(c) + "; echo exit status $?";
    return "sh -c " + ShellQuoted(command);
  }
  TempDir work;
  std::string demo = work.str() + "/demo";
  std::string c = work.Sub("c");
};

TEST_F(InstallerTerminal, CtrlCAbortsWhileTheTerminalIsTooSmall) {
  TmuxSession tmux(work, 80, 24, Command(e2e::DemoSourceArgs(demo)));
  ASSERT_TRUE(tmux.WaitFor("this one has 80 x 24. Enlarge it to go on.")) << tmux.Screen();
  tmux.Keys("Enter");
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.WaitFor("exit status 0", true)) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("--- Installation aborted. ---"), std::string::npos)
      << tmux.Screen();
}

// The Linux console's 80 x 25: the whole installation, the status line shown
// by F11 at a disk prompt (the key of the next disks on it) and by the disk menu.
TEST_F(InstallerTerminal, An80By25TerminalRunsAWholeInstallation) {
  TmuxSession tmux(work, 80, 25, Command(e2e::DemoSourceArgs(demo)));
  struct Step {
    const char* waitFor;
    const char* keys;
  };
  const Step steps[] = {
      {"Welcome to the Tarnwell 3 Installation Program.", "Enter"},
      {"Enter the destination drive and path for Tarnwell 3:", "Enter"},
      {"The directory, C:\\TARN3, does not exist.", "y"},
      {"Place Printer Disk in drive A:", "F11"},
      {"wants: Printer", "F12"},
      {"* 1 program [PROGRAM]", "Down Enter"},
      {"Place Printer Disk in drive A:", "Enter"},
      {"Select Printer", "Enter"},
      {"Would you like to select additional printers? (Y/N):", "n"},
      {"Place Utilities Disk in drive A:", "C-\\\\"},
      {"Place Utilities Disk in drive A:", "Enter"},
      {"Would you like these sample files copied? (Y/N):", "y"},
      {"Place Sample Disk in drive A:", "C-\\\\"},
      {"Place Sample Disk in drive A:", "Enter"},
      {"Would you like to view the README file? (Y/N):", "n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.waitFor);
    ASSERT_TRUE(tmux.WaitFor(s.waitFor)) << tmux.Screen();
    if (s.keys == std::string("F12")) {
      EXPECT_NE(tmux.Screen().find("Ctrl-F4/Ctrl-\\: next"), std::string::npos) << tmux.Screen();
    }
    // The status line has no row of its own: once F11 is let go and the
    // menu closed, the installer's last row shows.
    if (s.keys == std::string("Enter")) {
      EXPECT_TRUE(Gone(tmux, "F12: disks")) << tmux.Screen();
    }
    tmux.Keys(s.keys);
  }
  ASSERT_TRUE(tmux.WaitFor("exit status 0", true)) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Tarnwell 3 has been successfully installed."), std::string::npos)
      << tmux.Screen();
  EXPECT_TRUE(e2e::Exists(c + "/TARN3/TARN.EXE"));
  EXPECT_TRUE(e2e::Exists(c + "/TARN3/SAMPLES"));
}

// A directory medium without label= asked for by its label would loop on
// "Incorrect disk!"; the status line says how to give the label.
TEST_F(InstallerTerminal, TheStatusLineNamesTheLabelADirectoryLacks) {
  TmuxSession tmux(work, 100, 26,
                   Command({"-A", demo + "/program,label=PROGRAM", "-A", demo + "/printer"}));
  ASSERT_TRUE(tmux.WaitFor("Welcome to the Tarnwell 3 Installation Program.")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter the destination drive and path")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("does not exist.")) << tmux.Screen();
  tmux.Keys("y");
  ASSERT_TRUE(tmux.WaitFor("wants: Printer Disk in A:")) << tmux.Screen();
  tmux.Keys("C-\\\\");
  ASSERT_TRUE(tmux.WaitFor("A: no volume label: -A printer,label=PRINTER")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Incorrect disk!")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("A: no volume label: -A printer,label=PRINTER"), std::string::npos)
      << tmux.Screen();
  tmux.Keys("Enter C-c");
  EXPECT_TRUE(tmux.WaitFor("exit status 0", true)) << tmux.Screen();
}

}  // namespace
