/*
 * Runs the shell commands printed in the project's README and checks that they work as written.
 * The fenced blocks of the Example section are cut out and joined into one bash script, whose
 * output must show the completion message and the installed files. A symlink and new demo disks
 * under build/ provide the paths the commands use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::TempDir;

// The shell blocks of the README's section "## Example", in order.
std::vector<std::string> ExampleBlocks() {
  std::string readme = e2e::ReadFile(TARN_SOURCE_DIR "/README.md");
  size_t at = readme.find("\n## Example\n");
  if (at == std::string::npos) return {};
  size_t end = readme.find("\n## ", at + 1);
  // When no section follows, npos as the length takes the rest of the file.
  std::string section = readme.substr(at, end == std::string::npos ? end : end - at);
  std::vector<std::string> blocks;
  const std::string open = "```sh\n", close = "```\n";
  for (size_t from = section.find(open); from != std::string::npos;
       from = section.find(open, from)) {
    from += open.size();
    size_t stop = section.find(close, from);
    if (stop == std::string::npos) break;
    blocks.push_back(section.substr(from, stop - from));
    from = stop + close.size();
  }
  return blocks;
}

// Every command of the example, as written, in a scratch directory whose build/
// holds this build's program and freshly written demo disks.
TEST(ReadmeExamples, RunAsWritten) {
  std::vector<std::string> blocks = ExampleBlocks();
  ASSERT_EQ(blocks.size(), 2u) << "the README's example has an installation and a printer run";
  std::string demo = e2e::BuiltTool("tarn_demo");
  if (demo.empty()) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
  TempDir work;
  std::string build = work.Sub("build"), tmp = work.Sub("tmp");
  std::filesystem::create_symlink(TARN_BINARY, build + "/tarninst");
  int status = -1;
  e2e::RunCommand({demo, build + "/demo"}, &status);
  ASSERT_EQ(status, 0);

  // Tracing with -x and joining stderr to stdout makes a failure message show the command that
  // failed.
  std::string script =
      "set -euo pipefail -x\nexec 2>&1\ncd '" + work.str() + "'\nexport TMPDIR='" + tmp + "'\n";
  // One shell runs both blocks, so variables set in the first are still there in the second.
  for (const std::string& block : blocks) script += block;
  // The blocks must set c; under set -u the script fails if they do not.
  script += "ls \"$c/TARN3\"\n";  // what the example installed, for the checks below
  work.Write("example.sh", script);
  std::string out = e2e::RunCommand({"bash", work.str() + "/example.sh"}, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\n--- Installation complete. ---\n"), std::string::npos) << out;
  // The line feeds on both sides make each match a whole line of the listing.
  for (const char* file : {"TARN.EXE", "README", "IMPORT.EXE", "SAMPLES", "PSCRIPT.KMX"})
    EXPECT_NE(out.find(std::string("\n") + file + "\n"), std::string::npos) << file << "\n" << out;
}

}  // namespace
