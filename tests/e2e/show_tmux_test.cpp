// Unattended runs watched in a terminal (tmux): drawn as they go with the
// status line, and the terminal given back at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"

namespace {

using testing_support::ShellQuoted;

class Show : public e2e::DemoScreens {
 protected:
  void SetUp() override {
    if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    DemoScreens::SetUp();
  }
  std::string Command(const std::string& extra, const std::string& keys) {
    work_.Write("keys.txt", keys);
    std::string command = ShellQuoted(TARN_BINARY);
    for (const std::string& a : Machine()) command += " " + ShellQuoted(a);
    return command + " --keys " + ShellQuoted(work_.str() + "/keys.txt") + " " + extra;
  }
};

TEST_F(Show, TheRunIsDrawnAsItGoesAndTheTerminalComesBack) {
  std::string screen = work_.str() + "/final.txt";
  // The shell's screen has a line of its own before the run.
  std::string command =
      "echo before the run; " +
      Command("--show --key-delay 400 --screen " + ShellQuoted(screen), e2e::kThreeScreens) +
      "; echo status $?; stty -a | tr ' ;' '\\n\\n' | grep -x -- '-\\{0,1\\}echo'; echo shell "
      "done; sleep 30";
  testing_support::TmuxSession tmux(work_, 80, 32, "sh -c " + ShellQuoted(command));
  ASSERT_TRUE(tmux.WaitFor("Enter the destination drive")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("A: PROGRAM 1/1")) << tmux.Screen();
  std::string during = tmux.Screen();
  EXPECT_NE(during.find("INSTALLATION PROGRAM for Tarnwell 3"), std::string::npos);
  EXPECT_EQ(during.find("before the run"), std::string::npos) << during;
  // The status line below the screen.
  EXPECT_EQ(e2e::ScreenRow(during, 25).substr(0, 15), "A: PROGRAM 1/1 ") << during;
  EXPECT_NE(e2e::ScreenRow(during, 25).find("F12"), std::string::npos) << during;

  // The shell's last line follows the status and the echo setting.
  ASSERT_TRUE(tmux.WaitFor("shell done")) << tmux.Screen();
  std::string after = tmux.Screen();
  EXPECT_NE(after.find("status 75"), std::string::npos) << after;
  // The shell's screen is back, with the final screen printed on it and the reason below.
  size_t shell = after.find("before the run"), printed = after.find("INSTALLATION PROGRAM"),
         reason = after.find("the key script ran out");
  ASSERT_NE(shell, std::string::npos) << after;
  ASSERT_NE(printed, std::string::npos) << after;
  ASSERT_NE(reason, std::string::npos) << after;
  EXPECT_LT(shell, printed) << after;
  EXPECT_LT(printed, reason) << after;
  EXPECT_EQ(after.find("INSTALLATION PROGRAM", printed + 1), std::string::npos) << after;
  // Echo is on again, as the shell had it.
  EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
  // The last screen drawn was the screen the run ended on.
  EXPECT_NE(e2e::ReadFile(screen).find("Would you like to create it?"), std::string::npos);
}

// On a terminal of the PC's 25 rows the screen is drawn whole, its last row
// uncovered: the status line has no row of its own there.
TEST_F(Show, ATerminalOf25RowsShowsTheWholeScreen) {
  std::string command = Command("--show --key-delay 300", e2e::kThreeScreens) + "; sleep 30";
  testing_support::TmuxSession tmux(work_, 80, 25, "sh -c " + ShellQuoted(command));
  ASSERT_TRUE(tmux.WaitFor("Enter the destination drive")) << tmux.Screen();
  std::string during = tmux.Screen();
  // The frame's bottom edge is the PC's last row.
  EXPECT_EQ(e2e::ScreenRow(during, 24).substr(0, 4), " \u2514") << during;
  EXPECT_EQ(during.find("A: PROGRAM 1/1"), std::string::npos) << during;
}

TEST_F(Show, WithoutATerminalItIsRefused) {
  std::string messages;
  EXPECT_EQ(Run({"--show"}, "Enter\n", &messages), 64);
  EXPECT_NE(messages.find("--show needs a terminal"), std::string::npos) << messages;
}

TEST_F(Show, TheKeyDelayIsWaitedBeforeEachKey) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run({"--key-delay", "150"}, e2e::kThreeScreens), 75);
  auto took = std::chrono::steady_clock::now() - start;
  // Two keys typed, the third wait finds the script empty.
  EXPECT_GE(took, std::chrono::milliseconds(300));
}

}  // namespace
