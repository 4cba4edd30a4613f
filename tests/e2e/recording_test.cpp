// Recordings replayed into a small terminal of the test's own: the screen at
// the end is the screen the run leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"

namespace {

using Recording = e2e::DemoScreens;

// Just enough of a terminal for what the program writes: cursor placement,
// clearing, renditions (ignored), the cursor's visibility, UTF-8 text with
// the wrap after the last column.
class MiniTerminal {
 public:
  MiniTerminal(int cols, int rows) : cols_(cols), rows_(rows), cells_(size_t(cols * rows), " ") {}

  // False at a sequence it does not know.
  bool Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return false;
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                    bytes[j] == ';' || bytes[j] == '?'))
          params += bytes[j++];
        if (j >= bytes.size()) return false;
        if (!Sequence(params, bytes[j])) return false;
        i = j + 1;
        continue;
      }
      if (b < 0x20) return false;
      size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      Put(bytes.substr(i, n));
      i += n;
    }
    return true;
  }
  // The rows as a screen file has them: trailing blanks dropped.
  std::string Text(int rows) const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
      std::string line;
      for (int c = 0; c < cols_; ++c) line += cells_[size_t(r * cols_ + c)];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }
  std::string Row(int r) const { return Text(r + 1).substr(Text(r).size()); }

 private:
  bool Sequence(const std::string& params, char final) {
    if (final == 'm') return true;
    if ((final == 'h' || final == 'l') && (params == "?25" || params == "?1049")) return true;
    if (final == 'J' && params == "2") {
      std::fill(cells_.begin(), cells_.end(), " ");
      return true;
    }
    if (final == 'H') {
      int r = 1, c = 1;
      if (!params.empty() && std::sscanf(params.c_str(), "%d;%d", &r, &c) != 2) return false;
      row_ = r - 1;
      col_ = c - 1;
      return row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_;
    }
    return false;
  }
  void Put(const std::string& ch) {
    if (col_ >= cols_) {
      col_ = 0;
      row_ = std::min(row_ + 1, rows_ - 1);
    }
    cells_[size_t(row_ * cols_ + col_)] = ch;
    ++col_;
  }
  int cols_, rows_;
  int row_ = 0, col_ = 0;
  std::vector<std::string> cells_;
};

struct Cast {
  nlohmann::json header;
  std::vector<double> times;
  std::string output;
};

Cast ReadCast(const std::string& path) {
  Cast cast;
  std::istringstream in(e2e::ReadFile(path));
  std::string line;
  if (!std::getline(in, line)) return cast;
  cast.header = nlohmann::json::parse(line);
  while (std::getline(in, line)) {
    nlohmann::json event = nlohmann::json::parse(line);
    EXPECT_EQ(event[1], "o");
    cast.times.push_back(event[0].get<double>());
    cast.output += event[2].get<std::string>();
  }
  return cast;
}

TEST_F(Recording, AnUnattendedRunReplaysToItsFinalScreen) {
  std::string cast = work_.str() + "/run.cast", screen = work_.str() + "/final.txt";
  ASSERT_EQ(Run({"--record", cast, "--screen", screen, "--key-delay", "20"}, e2e::kThreeScreens),
            75);
  Cast c = ReadCast(cast);
  EXPECT_EQ(c.header["version"], 2);
  EXPECT_EQ(c.header["width"], 80);
  EXPECT_EQ(c.header["height"], 26);
  EXPECT_GT(c.header["timestamp"].get<long long>(), 1600000000);
  // Time goes by the key delay: a frame at each of the three key waits.
  std::vector<double> distinct;
  for (double t : c.times)
    if (distinct.empty() || t != distinct.back()) distinct.push_back(t);
  EXPECT_EQ(distinct, (std::vector<double>{0.0, 0.02, 0.04, 0.06}));

  MiniTerminal term(80, 26);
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
