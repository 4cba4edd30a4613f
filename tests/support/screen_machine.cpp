/*
 * Adds a started screen to the test machine and compares screen text with golden files below the
 * source tree's tests directory. A test takes the text from Screen and hands it to MatchesGolden,
 * whose failure message carries both versions.
 */
#include "support/screen_machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "machine/frontend/screen_file.h"

namespace testing_support {

ScreenMachine::ScreenMachine(const machine::MachineConfig& config, bool colour)
    : TestMachine(config) {
  StartScreen(colour);
}

std::string ScreenMachine::Screen(bool attrs) { return machine::ScreenText(m().video, attrs); }

std::string ScreenMachine::Trimmed(int row) const {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

::testing::AssertionResult MatchesGolden(const std::string& screen, const std::string& name) {
  std::string path = std::string(TARN_SOURCE_DIR) + "/tests/" + name;
  const char* update = std::getenv("TARN_UPDATE_GOLDEN");
  // Just the value 1 rewrites the file; the comparison is skipped in such a run.
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << screen;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden file " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  // Both sides are handled as binary, so blanks and line ends count too.
  if (ss.str() == screen) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path << ":\n"
                                       << screen << "expected:\n"
                                       << ss.str();
}

}  // namespace testing_support
