// Recordings replayed into a small terminal of the test's own: the screen at
// the end is the screen the run leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "e2e/mini_terminal.h"

namespace {

using Recording = e2e::DemoScreens;

TEST_F(Recording, AnUnattendedRunReplaysToItsFinalScreen) {
  std::string cast = work_.str() + "/run.cast", screen = work_.str() + "/final.txt";
  ASSERT_EQ(Run({"--record", cast, "--screen", screen, "--key-delay", "20"}, e2e::kThreeScreens),
            75);
  e2e::Cast c = e2e::ReadCast(cast);
  EXPECT_EQ(c.header["version"], 2);
  EXPECT_EQ(c.header["width"], 80);
  EXPECT_EQ(c.header["height"], 26);
  EXPECT_GT(c.header["timestamp"].get<long long>(), 1600000000);
  // Time goes by the key delay: a frame at each of the three key waits.
  std::vector<double> distinct;
  for (double t : c.times)
    if (distinct.empty() || t != distinct.back()) distinct.push_back(t);
  EXPECT_EQ(distinct, (std::vector<double>{0.0, 0.02, 0.04, 0.06}));

  e2e::MiniTerminal term(80, 26);
  ASSERT_TRUE(term.Feed(c.output));
  EXPECT_EQ(term.Text(25), e2e::ReadFile(screen));
  // The status line below the screen names the program disk.
  EXPECT_NE(term.Row(25).find("PROGRAM"), std::string::npos) << term.Row(25);
}

TEST_F(Recording, TheDistributionsPlayerShowsTheFinalScreen) {
  int status = 0;
  e2e::RunCommand({"sh", "-c", "command -v asciinema"}, &status);
  if (status != 0) GTEST_SKIP() << "asciinema is not installed";
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string cast = work_.str() + "/run.cast", screen = work_.str() + "/final.txt";
  ASSERT_EQ(Run({"--record", cast, "--screen", screen}, e2e::kThreeScreens), 75);
  // The player wants a terminal of its own, which stays open to be read.
  std::string play = "asciinema cat " + testing_support::ShellQuoted(cast) + "; sleep 30";
  testing_support::TmuxSession tmux(work_, 80, 26, "sh -c " + testing_support::ShellQuoted(play));
  ASSERT_TRUE(tmux.WaitFor("Would you like to create it?")) << tmux.Screen();
  std::string shown = tmux.Screen();
  std::string expected = e2e::ReadFile(screen);
  EXPECT_EQ(shown.substr(0, expected.size()), expected) << shown;
}

TEST_F(Recording, AFileThatCannotBeMadeIsRefused) {
  std::string messages;
  EXPECT_EQ(Run({"--record", work_.str() + "/no/such/dir/run.cast"}, "Enter\n", &messages), 64);
  EXPECT_NE(messages.find("cannot write the recording"), std::string::npos) << messages;
}

}  // namespace
