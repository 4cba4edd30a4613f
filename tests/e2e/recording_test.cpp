// Recordings replayed into a small terminal of the test's own: the screen at
// the end is the screen the run leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "e2e/mini_terminal.h"
#include "support/picture_files.h"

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
  // Time goes by the key delay: a frame at each of the three key waits.
  std::vector<double> distinct;
  for (double t : c.times)
    if (distinct.empty() || t != distinct.back()) distinct.push_back(t);
  EXPECT_EQ(distinct, (std::vector<double>{0.0, 0.02, 0.04, 0.06}));

  // A row more than the recording's, for the cursor it ends with.
  e2e::MiniTerminal term(80, 27);
  ASSERT_TRUE(term.Feed(c.output));
  EXPECT_EQ(term.Text(25), e2e::ReadFile(screen));
  // The status line below the screen names the program disk.
  EXPECT_NE(term.Row(25).find("PROGRAM"), std::string::npos) << term.Row(25);
  // The replay leaves the cursor below the status line, where a prompt goes.
  EXPECT_EQ(term.CursorRow(), 26);
  EXPECT_EQ(term.CursorCol(), 0);
}

// With a fixed clock a recording is the same bytes every time, its header's
// timestamp that clock read as UTC; without one it is the time of the run.
TEST_F(Recording, AFixedClockMakesRecordingsRepeatByteForByte) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* sourceDateEpoch;
    long long timestamp;
  };
  const Case cases[] = {
      {"--clock", {"--clock", "1995-03-04 05:06:08"}, nullptr, 794293568},
      {"SOURCE_DATE_EPOCH", {}, "794293568", 794293568},
      {"--clock before SOURCE_DATE_EPOCH",
       {"--clock", "1995-03-04 05:06:08"},
       "1000000000",
       794293568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sourceDateEpoch) setenv("SOURCE_DATE_EPOCH", c.sourceDateEpoch, 1);
    std::vector<std::string> casts;
    for (const char* name : {"/one.cast", "/two.cast"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--record", work_.str() + name});
      EXPECT_EQ(Run(args, e2e::kThreeScreens), 75);
      casts.push_back(e2e::ReadFile(work_.str() + name));
    }
    unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_FALSE(casts[0].empty());
    EXPECT_EQ(casts[0], casts[1]);
    EXPECT_EQ(e2e::ReadCast(work_.str() + "/one.cast").header["timestamp"], c.timestamp);
  }
  long long before = std::time(nullptr);
  ASSERT_EQ(Run({"--record", work_.str() + "/now.cast"}, e2e::kThreeScreens), 75);
  long long stamp = e2e::ReadCast(work_.str() + "/now.cast").header["timestamp"];
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, std::time(nullptr));
}

TEST_F(Recording, TheDistributionsPlayerShowsTheFinalScreen) {
  int status = 0;
  e2e::RunCommand({"sh", "-c", "command -v asciinema"}, &status);
  if (status != 0) GTEST_SKIP() << "asciinema is not installed";
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string cast = work_.str() + "/run.cast", screen = work_.str() + "/final.txt";
  ASSERT_EQ(Run({"--record", cast, "--screen", screen}, e2e::kThreeScreens), 75);
  // The player wants a terminal of its own, which stays open to be read; a
  // row more than the recording's holds the cursor it ends with.
  std::string play = "asciinema cat " + testing_support::ShellQuoted(cast) + "; sleep 30";
  testing_support::TmuxSession tmux(work_, 80, 27, "sh -c " + testing_support::ShellQuoted(play));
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

// The animation has a frame at each key wait, equal to the picture of that
// wait, shown for the key delay, the last held as it plays once.
TEST_F(Recording, AnAnimationHasAFramePerKeyWaitAsItsPictures) {
  const std::vector<std::string> looks[] = {
      {},
      {"--display", "mono", "--screen-scale", "2", "--screen-status"},
      {"--display", "cga"},
  };
  for (const std::vector<std::string>& look : looks) {
    SCOPED_TRACE(look.empty() ? "color" : look[1]);
    std::string gif = work_.str() + "/run.gif", dir = work_.Sub("screens");
    std::vector<std::string> args = {"--record",        gif,   "--screens",   dir,
                                     "--screen-format", "png", "--key-delay", "30"};
    args.insert(args.end(), look.begin(), look.end());
    ASSERT_EQ(Run(args, e2e::kThreeScreens), 75);
    testing_support::GifFrames animation = testing_support::ReadGif(gif);
    ASSERT_TRUE(animation.read);
    ASSERT_EQ(animation.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      auto png = testing_support::ReadPng(dir + "/000" + std::to_string(i + 1) + ".png");
      ASSERT_TRUE(png.read);
      EXPECT_TRUE(animation.frames[i] == png.picture) << "frame " << i + 1;
    }
    EXPECT_EQ(animation.delays, (std::vector<int>{3, 3, 3}));
    EXPECT_FALSE(animation.loops);
  }
}

TEST_F(Recording, TheDemoInstallationAnimatesSmallEnoughForAReadme) {
  std::string gif = work_.str() + "/demo.gif", screens = work_.Sub("screens");
  std::vector<std::string> args = e2e::DemoSourceArgs(disks_);
  std::string command = testing_support::ShellQuoted(TARN_BINARY);
  for (const std::string& a : args) command += " " + testing_support::ShellQuoted(a);
  work_.Write("keys.txt", e2e::kDemoOntoC);
  command += " -C " + testing_support::ShellQuoted(work_.Sub("c")) + " --keys " +
             testing_support::ShellQuoted(work_.str() + "/keys.txt") + " --record " +
             testing_support::ShellQuoted(gif) + " --screens " +
             testing_support::ShellQuoted(screens) + " --screen " +
             testing_support::ShellQuoted(work_.str() + "/final.png") + " 2>&1";
  int status = 0;
  std::string out = e2e::RunCommand({"sh", "-c", command}, &status);
  ASSERT_EQ(status, 0) << out;
  testing_support::GifFrames animation = testing_support::ReadGif(gif);
  ASSERT_TRUE(animation.read);
  // A frame per wait and the completion screen the run ends on.
  EXPECT_EQ(animation.frames.size(), e2e::ScreensIn(screens).size() + 1);
  EXPECT_TRUE(animation.frames.back() ==
              testing_support::ReadPng(work_.str() + "/final.png").picture);
  EXPECT_LT(e2e::ReadFile(gif).size(), 150u * 1024);
}

TEST_F(Recording, AnAnimationWithoutItsDirectoryIsRefused) {
  std::string messages;
  EXPECT_EQ(Run({"--record", work_.str() + "/no/such/dir/run.gif"}, "Enter\n", &messages), 64);
  EXPECT_NE(messages.find("cannot write the recording"), std::string::npos) << messages;
}

}  // namespace
