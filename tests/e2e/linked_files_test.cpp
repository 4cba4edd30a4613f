#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"

namespace {

using testing_support::RunBinary;
using testing_support::TempDir;

// An installed file whose host file is a hard link to one outside the drive is
// replaced: the outside file keeps its bytes, also when the copy takes several
// pieces (a 16K buffer for a 40000-byte file).
TEST(LinkedFiles, InstallingOverAHardLinkLeavesTheOtherFileAlone) {
  TempDir work;
  std::string program = work.str() + "/program";
  e2e::WriteDisk(program, {
                              {"TAGFILE", "\\TARN.EXE\r\n\\SMALL.DAT\r\n", 0},
                              {"TARN.EXE", e2e::Pattern(40000, "tarn"), 0},
                              {"SMALL.DAT", e2e::Pattern(300, "small"), 0},
                          });
  std::string outside = work.str() + "/outside";
  e2e::WriteFile(outside, "TOOL.EXE", e2e::Pattern(50000, "tool"), 0);
  e2e::WriteFile(outside, "NOTES.TXT", "notes", 0);
  std::string dest = work.str() + "/c/TARN3";
  std::filesystem::create_directories(dest);
  ASSERT_EQ(::link((outside + "/TOOL.EXE").c_str(), (dest + "/TARN.EXE").c_str()), 0);
  ASSERT_EQ(::link((outside + "/NOTES.TXT").c_str(), (dest + "/SMALL.DAT").c_str()), 0);
  std::string before = e2e::TreeDigest(outside);

  auto run = RunBinary(
      work, {"-A", program + ",label=PROGRAM", "-C", work.str() + "/c", "--memory", "16K"},
      R"(
    Enter Enter
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::TreeDigest(outside), before);
  EXPECT_EQ(e2e::ReadFile(dest + "/TARN.EXE"), e2e::Pattern(40000, "tarn"));
  EXPECT_EQ(e2e::ReadFile(dest + "/SMALL.DAT"), e2e::Pattern(300, "small"));
}

}  // namespace
