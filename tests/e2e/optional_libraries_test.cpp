// curses, libarchive, libpng, FreeType, giflib and zlib are loaded only by runs that need
// them: a run without them starts, and one that needs a missing one is
// refused, naming the package that brings it. Without libcrypto a report
// hashes with the program's own code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "machine/media/fat_layout.h"
#include "machine/report/sha256.h"
#include "support/image_files.h"
#include "support/tmux_session.h"

namespace {

using OptionalLibraries = e2e::DemoScreens;

// A new directory where the dynamic loader finds, first, a file of each
// soname that is no library.
std::string BrokenLibraries(const testing_support::TempDir& work,
                            const std::vector<std::string>& sonames) {
  // Numbers the directories across calls, so each call gets one holding only its own sonames: the
  // first is broken-libraries-1, the next broken-libraries-2.
  static int made = 0;
  std::string dir = work.Sub("broken-libraries-" + std::to_string(++made));
  for (const std::string& soname : sonames) e2e::WriteFile(dir, soname, "", 631152000);
  return dir;
}

// Each case breaks one library and asks for something that needs it; the run must end with 64 and
// its messages must contain the given text. libfreetype and libz come up more than once because
// separate options lead to them.
TEST_F(OptionalLibraries, ARunThatNeedsAMissingOneIsRefusedNamingItsPackage) {
  e2e::WriteFile(work_.str(), "program.img.gz", testing_support::GzipOf("not read\n"), 631152000);
  e2e::WriteFile(work_.str(), "program.zip", testing_support::ZipOf({{"A.IMG", "not read\n"}}),
                 631152000);
  struct Case {
    const char* soname;
    std::vector<std::string> args;
    const char* says;
  };
  // Shared by the cases that write a picture, so one check after the loop covers them all.
  const std::string picture = work_.str() + "/final.png";
  const Case cases[] = {
      {"libarchive.so.13",
       {"-B", work_.str() + "/program.zip"},
       "program.zip is a zip file, but libarchive.so.13 cannot be loaded"},
      {"libz.so.1",
       {"-B", work_.str() + "/program.img.gz"},
       "program.img.gz is a gzip file, but libz.so.1 cannot be loaded"},
      {"libpng16.so.16", {"--screen", picture}, "install the package libpng16-16"},
      {"libfreetype.so.6",
       {"--picture", "plain", "--screen", picture},
       "install the package libfreetype6"},
      {"libfreetype.so.6",
       {"--picture", "plain", "--screens", work_.str() + "/s", "--screen-format", "txt,png"},
       "pictures of the screen need FreeType: libfreetype.so.6 cannot be loaded"},
      {"libgif.so.7",
       {"--record", work_.str() + "/run.gif"},
       "an animated recording needs giflib: libgif.so.7 cannot be loaded"},
      {"libz.so.1", {"--record", work_.str() + "/run.gif"}, "install the package zlib1g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    // Set in the test's own environment, which the installer inherits when it is started. The
    // loader reads the variable at program start, so the running test keeps its own libraries.
    setenv("LD_LIBRARY_PATH", BrokenLibraries(work_, {c.soname}).c_str(), 1);
    std::string messages;
    EXPECT_EQ(Run(c.args, "Enter\n", &messages), 64);
    unsetenv("LD_LIBRARY_PATH");
    EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
  }
  // A refused run must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(e2e::Exists(picture));
  EXPECT_FALSE(e2e::Exists(work_.str() + "/run.gif"));
}

TEST_F(OptionalLibraries, ATerminalRunWithoutCursesIsRefused) {
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  using testing_support::ShellQuoted;
  // The assignment stands before the command, so it holds for the installer alone and not for
  // tmux, the shell or the commands after it.
  std::string command =
      "LD_LIBRARY_PATH=" + ShellQuoted(BrokenLibraries(work_, {"libncursesw.so.6"})) + " " +
      ShellQuoted(TARN_BINARY);
  for (const std::string& a : Machine()) command += " " + ShellQuoted(a);
  // Printing the status gives WaitFor a text to wait for, and the sleep keeps the pane open while
  // the screen is read.
  command += "; echo status $?; sleep 30";
  // The arguments are quoted once for the inner shell and the whole command again for the outer
  // one. The search below fails on a message broken across rows, hence the wide pane.
  testing_support::TmuxSession tmux(work_, 240, 30, "sh -c " + ShellQuoted(command));
  ASSERT_TRUE(tmux.WaitFor("status 64")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("install the package libncursesw6"), std::string::npos)
      << tmux.Screen();
}

TEST_F(OptionalLibraries, ARunThatNeedsNoneStartsWithoutThem) {
  // All six libraries are broken at once, so a run that tried to load any of them at its start
  // would show it here.
  setenv("LD_LIBRARY_PATH",
         BrokenLibraries(work_, {"libncursesw.so.6", "libarchive.so.13", "libpng16.so.16",
                                 "libfreetype.so.6", "libgif.so.7", "libz.so.1"})
             .c_str(),
         1);
  std::string messages;
  // The formats leave out png, which would bring in the picture libraries.
  EXPECT_EQ(Run({"--screens", work_.str() + "/s", "--screen-format", "txt,html,ansi"},
                e2e::kThreeScreens, &messages),
            75)
      << messages;
  unsetenv("LD_LIBRARY_PATH");
  EXPECT_EQ(e2e::ScreensIn(work_.str() + "/s").size(), 3u);
}

TEST_F(OptionalLibraries, AReportWithoutLibcryptoGivesTheSameHashes) {
  // The image goes in as an uncompressed file, so its bytes here are exactly those the report has
  // to hash.
  std::vector<uint8_t> image = machine::FormatImage(*machine::FindFloppyFormat("720K"), 7);
  std::string bytes(image.begin(), image.end());
  e2e::WriteFile(work_.str(), "b.img", bytes, 631152000);
  std::string path = work_.str() + "/b.img", report = work_.str() + "/report.json";
  setenv("LD_LIBRARY_PATH", BrokenLibraries(work_, {"libcrypto.so.3"}).c_str(), 1);
  std::string messages;
  EXPECT_EQ(Run({"-B", path, "--report", report}, e2e::kThreeScreens, &messages), 75) << messages;
  unsetenv("LD_LIBRARY_PATH");
  // Parsing without exceptions turns a missing or broken report into a discarded value; contains
  // is then false and the assertion prints the text instead of the test ending in a throw.
  nlohmann::json json = nlohmann::json::parse(e2e::ReadFile(report), nullptr, false);
  ASSERT_TRUE(json.contains("media")) << e2e::ReadFile(report);
  int hashed = 0;
  for (const nlohmann::json& m : json["media"]) {
    // The report may list other media too; only the entry with this path is compared.
    if (m["path"] != path) continue;
    EXPECT_EQ(m["sha256_before"], machine::Sha256Hex(bytes));
    // Equal to the hash before, as this run must not write to the disk in B:.
    EXPECT_EQ(m["sha256_after"], machine::Sha256Hex(bytes));
    ++hashed;
  }
  // Without the count, a report that lacks the image would pass with no hash compared.
  EXPECT_EQ(hashed, 1);
}

}  // namespace
