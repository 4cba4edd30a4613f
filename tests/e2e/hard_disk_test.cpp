/*
 * Runs the installer as a whole program against a small Program Disk built in a temporary
 * directory, with a host directory standing in for fixed disk C:. The disk and the directory c
 * have to exist before RunBinary, because SourceArgs only names them. Scripted keys then answer
 * the prompts, and the tests judge the exit status, the final screen and the files left on the
 * host. One run goes through to the end, others have their destination refused, corrected or
 * abandoned. Runs share no state: each works in its own TempDir, even row by row in the table of
 * refused answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// A Program Disk whose script uses every condition a line can carry. On a hard disk
// (class 3, not removable) every file line is copied, and source directories are not
// reproduced: files land in the destination or the last @Subdir.
const char* const kScript =
    "# every kind of line, for a fixed disk\r\n"
    "@NewDisk @Removable\r\n"
    "\\README\r\n"
    "\\ANY.TXT\r\n"
    "\\LOW.TXT @Low\r\n"
    "@High \\HIGH.TXT\r\n"
    "\\VHIGH.TXT @VeryHigh\r\n"
    "\\FIXED.TXT @Fixed\r\n"
    "@Removable \\REMOV.TXT\r\n"
    "\\DATA\\*.DAT\r\n"
    "\\NOTHING\\*.XYZ\r\n"
    "@NewDisk @Low\r\n"
    "@NewDisk @High\r\n"
    "@Subdir SUB\r\n"
    "    \\SUB.TXT\r\n"
    "@Subdir DEEP @VeryHigh\r\n"
    "    \\DATA\\DEEP.BIN\r\n"
    "@Fixed @Subdir FIX\r\n"
    "    \\FIX.TXT\r\n"
    "@Subdir\r\n"
    "\\BACK.TXT\r\n";

void WriteProgramDisk(const std::string& root) {
  // The odd second matters: DOS stores even seconds only, so a copy of a file stamped 01:03:07 has
  // to carry 01:03:06, which InstalledCopy allows for. The offsets below move other files to a
  // different second, minute, hour or day, so one time stamped on everything would not pass.
  std::time_t t = e2e::LocalStamp(1991, 5, 20, 1, 3, 7);
  // Sizes include the edge cases: an empty file, a single byte, and 513 bytes, one more than a
  // 512-byte sector. DATA/NOTCOPY.TXT matches no script line and must stay behind, while the
  // script's \NOTHING\*.XYZ matches no file here and must not stop the installation.
  e2e::WriteDisk(root, {
                           {"TAGFILE", kScript, t},
                           {"README", "Late news.\r\n", e2e::LocalStamp(1991, 5, 27, 10, 30, 0)},
                           {"ANY.TXT", e2e::Pattern(700, "any"), t},
                           {"LOW.TXT", e2e::Pattern(10, "low"), t + 2},
                           {"HIGH.TXT", e2e::Pattern(3000, "high"), t + 61},
                           {"VHIGH.TXT", e2e::Pattern(5, "vhigh"), t + 3600},
                           {"FIXED.TXT", "", t + 86400},
                           {"REMOV.TXT", e2e::Pattern(128, "remov"), t},
                           {"DATA/A.DAT", e2e::Pattern(1, "a"), t},
                           {"DATA/B.DAT", e2e::Pattern(4096, "b"), t + 5},
                           {"DATA/C.DAT", e2e::Pattern(513, "c"), t + 9},
                           {"DATA/DEEP.BIN", e2e::Pattern(2000, "deep"), t},
                           {"DATA/NOTCOPY.TXT", "no line names me", t},
                           {"SUB.TXT", e2e::Pattern(99, "sub"), t},
                           {"FIX.TXT", e2e::Pattern(77, "fix"), t},
                           {"BACK.TXT", e2e::Pattern(55, "back"), t},
                       });
}

// The paths must match what the tests create: WriteProgramDisk fills work/program, and work/c is
// made separately, empty or already holding TARN3.
std::vector<std::string> SourceArgs(const TempDir& work) {
  return {"-A", work.str() + "/program,label=PROGRAM", "-C", work.str() + "/c"};
}

// One Backspace for each character of the default answer C:\TARN3, which has eight. A longer
// default would leave its first characters in front of whatever is typed next.
const char* const kEightBackspaces =
    "Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace\n";

TEST(HardDisk, InstallsEveryFileLineIntoTheDirectoryItCreates) {
  TempDir work;
  WriteProgramDisk(work.str() + "/program");
  work.Sub("c");
  std::string before = e2e::TreeDigest(work.str() + "/program");

  auto run = RunBinary(work, SourceArgs(work), R"(
    Enter                                       # welcome page
    expect "C:\TARN3" Enter                     # the default destination
    expect "The directory, C:\TARN3, does not exist." Y
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  EXPECT_TRUE(Has(run.screen, "To run Tarnwell now, type:"));
  EXPECT_FALSE(Has(run.screen, "place the new program disk"));

  // Both prefixes end in a slash because the table's relative names are appended directly.
  const std::string p = work.str() + "/program/", d = work.str() + "/c/TARN3/";
  struct Installed {
    const char* source;
    const char* dest;
  };
  // Files from DATA lose that directory, so DATA/A.DAT arrives as A.DAT. DEEP and FIX sit beside
  // SUB, not inside it, since each @Subdir counts from the destination root, and the bare @Subdir
  // brings BACK.TXT back to that root.
  const Installed installed[] = {
      {"README", "README"},
      {"ANY.TXT", "ANY.TXT"},
      {"LOW.TXT", "LOW.TXT"},
      {"HIGH.TXT", "HIGH.TXT"},
      {"VHIGH.TXT", "VHIGH.TXT"},
      {"FIXED.TXT", "FIXED.TXT"},
      {"REMOV.TXT", "REMOV.TXT"},
      {"DATA/A.DAT", "A.DAT"},
      {"DATA/B.DAT", "B.DAT"},
      {"DATA/C.DAT", "C.DAT"},
      {"SUB.TXT", "SUB/SUB.TXT"},
      {"BACK.TXT", "BACK.TXT"},
      {"DATA/DEEP.BIN", "DEEP/DEEP.BIN"},
      {"FIX.TXT", "FIX/FIX.TXT"},
  };
  std::vector<std::string> expected;
  for (const Installed& f : installed) {
    SCOPED_TRACE(f.dest);
    EXPECT_TRUE(e2e::InstalledCopy(p + f.source, d + f.dest));
    expected.push_back(f.dest);
  }
  // FileList returns sorted paths, while the table follows no sorted order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(e2e::FileList(d), expected);
  // Listing the whole drive also catches files written outside TARN3. The common prefix keeps the
  // sorted order, so no second sort is needed.
  EXPECT_EQ(e2e::FileList(work.str() + "/c"), [&] {
    std::vector<std::string> all;
    for (const std::string& f : expected) all.push_back("TARN3/" + f);
    return all;
  }());
  EXPECT_EQ(e2e::TreeDigest(work.str() + "/program"), before);
}

// Answers the destination prompt refuses; each is followed by the prompt again, left
// with Ctrl-C, and nothing is created on the fixed disk.
TEST(HardDisk, RefusedDestinationsAskAgain) {
  struct Case {
    const char* name;
    const char* answer;   // keys after the field has been emptied
    const char* message;  // the box shown, or null when the prompt simply returns
  };
  // Answering Y is not enough where creation fails: c starts empty, so C:\NEW is missing as a
  // parent, and SourceArgs provides no drive Q:.
  const Case cases[] = {
      {"no drive letter", R"("TARN3" Enter)", "You must specify a drive letter!"},
      {"missing parent directory",
       R"("C:\NEW\TARN3" Enter expect "The directory, C:\NEW\TARN3, does not exist." Y)",
       "Cannot create that directory!"},
      {"drive that does not exist",
       R"("Q:\TARN3" Enter expect "The directory, Q:\TARN3, does not exist." Y)",
       "Cannot create that directory!"},
      // Fault shown by this row: the emulated DOS changes to "C:" (a drive without a path)
      // instead of failing with "path not found", so the question never comes and the
      // files go to the root of C:.
      {"drive without a directory", R"("C:" Enter expect "The directory, C:, does not exist." Y)",
       "Cannot create that directory!"},
      {"creation declined",
       R"("C:\TARN3" Enter expect "The directory, C:\TARN3, does not exist." N)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    WriteProgramDisk(work.str() + "/program");
    work.Sub("c");
    // For the first row the keys become: Enter past the welcome page, eight Backspaces, "TARN3"
    // Enter, the drive letter message dismissed with Enter, then Ctrl-C at the returning prompt.
    std::string keys = std::string("Enter\n") + kEightBackspaces + c.answer + "\n";
    if (c.message) keys += std::string("expect \"") + c.message + "\" Enter\n";
    // Waiting for the prompt once more is what shows that the answer was refused; Ctrl-C then ends
    // a run that would otherwise wait for another answer.
    keys += "expect \"Enter the destination drive and path for Tarnwell 3:\" Ctrl-C\n";

    auto run = RunBinary(work, SourceArgs(work), keys);

    // EXPECT rather than ASSERT lets the remaining rows run after one fails. An abort by the user
    // also ends with status 0, so the screen row below tells it from a completed installation.
    EXPECT_TRUE(e2e::EndedWith(run, 0));
    EXPECT_EQ(e2e::ScreenRow(run.screen, 2), "--- Installation aborted. ---");
    // TreeDigest writes one line per entry, so an empty digest means that not even a directory was
    // created.
    EXPECT_EQ(e2e::TreeDigest(work.str() + "/c"), "");
  }
}

// After a refused answer the field keeps it for editing; a corrected answer naming an
// existing directory is taken without the question, and the files go there.
TEST(HardDisk, CorrectedAnswerIntoAnExistingDirectory) {
  TempDir work;
  WriteProgramDisk(work.str() + "/program");
  // Made in advance so that the corrected answer names a directory that exists.
  work.Sub("c/TARN3");
  std::string screens = work.str() + "/screens";
  std::vector<std::string> args = SourceArgs(work);
  args.insert(args.end(), {"--screens", screens});

  // The refused answer stays in the field, so five Backspaces, one for each character of TARN3,
  // clear it before the full path is typed.
  auto run = RunBinary(work, args, std::string("Enter\n") + kEightBackspaces + R"(
    "TARN3" Enter
    expect "You must specify a drive letter!" Enter
    expect "TARN3"
    Backspace Backspace Backspace Backspace Backspace "C:\TARN3" Enter
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  // The final screen cannot show a question asked earlier, so the screens saved during the run are
  // searched as well.
  for (const std::string& screen : e2e::ScreensIn(screens))
    EXPECT_FALSE(Has(screen, "does not exist")) << screen;
  // One file from the destination root and one from below an @Subdir stand for the rest; the first
  // test checks the full list.
  EXPECT_TRUE(e2e::InstalledCopy(work.str() + "/program/ANY.TXT", work.str() + "/c/TARN3/ANY.TXT"));
  EXPECT_TRUE(
      e2e::InstalledCopy(work.str() + "/program/SUB.TXT", work.str() + "/c/TARN3/SUB/SUB.TXT"));
}

TEST(HardDisk, CtrlCAtTheDestinationPromptAborts) {
  TempDir work;
  WriteProgramDisk(work.str() + "/program");
  work.Sub("c");
  std::string before = e2e::TreeDigest(work.str() + "/program");

  auto run = RunBinary(work, SourceArgs(work), R"(
    Enter
    expect "Enter the destination drive and path for Tarnwell 3:" Ctrl-C
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  // The abort message belongs on row 2 with two blank rows above it, unlike the completion
  // message, which is on row 0.
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "");
  EXPECT_EQ(e2e::ScreenRow(run.screen, 1), "");
  EXPECT_EQ(e2e::ScreenRow(run.screen, 2), "--- Installation aborted. ---");
  // The prompt's text must be gone, which shows that the installer's page was cleared before the
  // message was written.
  EXPECT_FALSE(Has(run.screen, "Tarnwell 3:"));
  EXPECT_EQ(e2e::TreeDigest(work.str() + "/c"), "");
  EXPECT_EQ(e2e::TreeDigest(work.str() + "/program"), before);
}

}  // namespace
