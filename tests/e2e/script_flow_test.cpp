#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// Declining the sample files ends the script at the SAMPLE disk: it is never asked for,
// nor is any disk after it, and the README step follows. A wrong disk at the UTILITY
// request is refused first.
TEST(ScriptFlow, DecliningTheSampleDiskEndsTheScript) {
  TempDir work;
  std::time_t t = e2e::LocalStamp(1990, 11, 8, 1, 0, 0);
  std::string program = work.str() + "/program", utility = work.str() + "/utility",
              sample = work.str() + "/sample", extra = work.str() + "/extra";
  e2e::WriteDisk(program, {{"TAGFILE",
                            "\\MAIN.TXT\r\n"
                            "@Next \"Utilities Disk\" UTILITY\r\n"
                            "\\UTIL.EXE\r\n"
                            "@Next \"Sample Disk\" SAMPLE\r\n"
                            "\\*.TCH\r\n"
                            "@Next \"Extra Disk\" EXTRA\r\n"
                            "\\EXTRA.TXT\r\n",
                            t},
                           {"MAIN.TXT", e2e::Pattern(400, "main"), t}});
  e2e::WriteDisk(utility, {{"UTIL.EXE", e2e::Pattern(900, "util"), t + 1}});
  e2e::WriteDisk(sample, {{"ONE.TCH", "chart", t}});
  e2e::WriteDisk(extra, {{"EXTRA.TXT", "extra", t}});
  std::string digests[] = {e2e::TreeDigest(program), e2e::TreeDigest(utility),
                           e2e::TreeDigest(sample), e2e::TreeDigest(extra)};
  std::string screens = work.str() + "/screens";

  auto run = RunBinary(work,
                       {"-A", program + ",label=PROGRAM", "-A", utility + ",label=UTILITY", "-A",
                        sample + ",label=SAMPLE", "-A", extra + ",label=EXTRA", "-C", work.Sub("c"),
                        "--screens", screens},
                       R"(
    Enter Enter Y
    expect "Tarnwell 3 has special utilities that allow you to import"
    expect "Place Utilities Disk in drive A: and press  Enter :" insert A: 3 Enter
    expect "Incorrect disk!  Place the correct disk in the drive." insert A: 2 Enter
    expect "Would you like these sample files copied? (Y/N):" N
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  std::string d = work.str() + "/c/TARN3";
  EXPECT_EQ(e2e::FileList(d), (std::vector<std::string>{"MAIN.TXT", "UTIL.EXE"}));
  EXPECT_TRUE(e2e::InstalledCopy(program + "/MAIN.TXT", d + "/MAIN.TXT"));
  EXPECT_TRUE(e2e::InstalledCopy(utility + "/UTIL.EXE", d + "/UTIL.EXE"));
  for (const std::string& screen : e2e::ScreensIn(screens)) {
    EXPECT_FALSE(Has(screen, "Sample Disk in drive")) << screen;
    EXPECT_FALSE(Has(screen, "Extra Disk")) << screen;
  }
  EXPECT_EQ(e2e::TreeDigest(program), digests[0]);
  EXPECT_EQ(e2e::TreeDigest(utility), digests[1]);
  EXPECT_EQ(e2e::TreeDigest(sample), digests[2]);
  EXPECT_EQ(e2e::TreeDigest(extra), digests[3]);
}

// A bad command line or medium ends the run before the machine starts, naming what is
// wrong; a medium that is refused is left as it was.
TEST(ScriptFlow, BadCommandLineOrMediumEndsWith64) {
  TempDir work;
  std::string program = work.str() + "/program";
  e2e::WriteDisk(program, {{"TAGFILE", "\\*.*\r\n", 0}});
  work.Write("existing.img", "keep me");
  work.Write("junk.img", e2e::Pattern(5000, "junk"));
  const std::string existing = work.str() + "/existing.img", junk = work.str() + "/junk.img";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string named;  // the message names this
  };
  const Case cases[] = {
      {"unknown option", {"--bogus"}, "--bogus"},
      {"floppy count", {"--floppies", "3"}, "--floppies"},
      {"heap too small", {"--heap", "2K"}, "--heap"},
      {"unknown format", {"-A", program + ",format=100K"}, "100K"},
      {"missing floppy medium", {"-A", work.str() + "/nowhere"}, work.str() + "/nowhere"},
      {"missing fixed disk", {"-A", program, "-C", work.str() + "/nodisk"}, work.str() + "/nodisk"},
      {"new over an existing file", {"-A", program, "-B", existing + ",new"}, existing},
      {"not a floppy image", {"-A", junk}, junk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = RunBinary(work, c.args, "Enter\n");
    EXPECT_EQ(run.status, 64) << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.named), std::string::npos) << run.stderrText;
  }
  EXPECT_EQ(work.Read("existing.img"), "keep me");
}

// A key script that runs out while the installer asks, again and again, for a
// label a directory medium cannot have says how to give it one.
class UnlabelledDisk : public e2e::DemoScreens {};

TEST_F(UnlabelledDisk, TheRunOutOfKeysNamesTheSettingThatGivesTheLabel) {
  std::string messages;
  int status =
      Run({"-A", disks_ + "/printer"},
          "Enter Enter Y expect \"Place Printer Disk\" insert A: 2 Enter Enter\n", &messages);
  EXPECT_EQ(status, 75) << messages;
  EXPECT_NE(messages.find("give -A " + disks_ + "/printer,label=PRINTER"), std::string::npos)
      << messages;
}

}  // namespace
