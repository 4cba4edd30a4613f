/*
 * Checks the command lines that the demo tool writes for its user. Bash splits each one into
 * words, the installer's own parser reads the words, and the drive A media and hard-disk
 * directories that come out must exist.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/command_line.h"

namespace {

using testing_support::TempDir;

// The arguments a shell makes of a command line.
std::vector<std::string> ShellWords(const TempDir& work, const std::string& line) {
  // set -- makes the line's words the positional parameters, and printf ends each with a NUL byte.
  // A blank inside a word thus survives: -A 'x y' comes out as -A, NUL, x y, NUL and gives two
  // words.
  work.Write("words.sh", "set -- " + line + "\nprintf '%s\\0' \"$@\"\n");
  int status = -1;
  std::string out = e2e::RunCommand({"bash", work.str() + "/words.sh"}, &status);
  EXPECT_EQ(status, 0) << line;
  std::vector<std::string> words;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\0', at);
    words.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The commands of commands.txt paste into a shell as they are, even when the demo
// directory's name has blanks, a comma and a quote.
TEST(DemoCommands, PasteIntoAShell) {
  std::string demo = e2e::BuiltTool("tarn_demo");
  if (demo.empty()) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
  TempDir work;
  std::string out = work.str() + "/Tarn's demo, 3";
  int status = -1;
  e2e::RunCommand({demo, out}, &status);
  ASSERT_EQ(status, 0);
  std::istringstream commands(e2e::ReadFile(out + "/commands.txt"));
  int count = 0;
  for (std::string line; std::getline(commands, line);) {
    const std::string lead = "  tarninst ";
    if (line.rfind(lead, 0) != 0) continue;
    SCOPED_TRACE(line);
    ++count;
    std::vector<std::string> words = ShellWords(work, line.substr(lead.size()));
    std::vector<const char*> argv = {"tarninst"};
    // The pointers lead into words, which therefore has to stay unchanged until the parser is
    // done.
    for (const std::string& w : words) argv.push_back(w.c_str());
    machine::CommandLine cl = machine::ParseCommandLine(int(argv.size()), argv.data());
    ASSERT_EQ(cl.error, "");
    for (const machine::MediumArg& m : cl.config.boxA) EXPECT_TRUE(e2e::Exists(m.path)) << m.path;
    for (const machine::FixedDriveArg& f : cl.config.fixed)
      EXPECT_TRUE(e2e::Exists(f.dir)) << f.dir;
    if (line.find("--start") != std::string::npos) {
      EXPECT_EQ(cl.config.startPath, "C:\\TARN3\\TARNINST.EXE");
    }
  }
  // Without the count, a commands.txt with no matching line would pass.
  EXPECT_EQ(count, 4);
}

}  // namespace
