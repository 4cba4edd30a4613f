/*
 * Installs the demo disks with the real program, once onto a hard disk and once onto 360K
 * floppies, and checks what arrives. SetUp generates the source disks and digests them; a test
 * then builds the drive arguments, plays a key script through RunBinary and checks the exit status
 * and final screen. After that the copies are compared with their sources, the installed names
 * with the expected table, and the source digests with those from SetUp. Driver files stay out of
 * the tables and go through ExpectOneDriver.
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

// The demo disks, written by the generator into a directory of the test.
class DemoDisks : public ::testing::Test {
 protected:
  // A missing generator skips the test, while one that ends with a nonzero status fails it. The
  // digests must be taken before the program runs, as they are the baseline for
  // ExpectSourcesUntouched.
  void SetUp() override {
    std::string tool = e2e::BuiltTool("tarn_demo");
    if (tool.empty()) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
    int status = 0;
    e2e::RunCommand({tool, disks_}, &status);
    ASSERT_EQ(status, 0);
    for (const char* disk : {"program", "printer", "utility", "sample"})
      before_.push_back(e2e::TreeDigest(disks_ + "/" + disk));
  }

  // The order gives the disks their positions in the key scripts: insert A: 2 is the printer disk,
  // 3 the utility disk and 4 the sample disk.
  std::vector<std::string> Sources() const {
    return {"-A", disks_ + "/program,label=PROGRAM", "-A", disks_ + "/printer,label=PRINTER",
            "-A", disks_ + "/utility,label=UTILITY", "-A", disks_ + "/sample,label=SAMPLE"};
  }

  // before_ is matched by position, so this list must keep the order of the one in SetUp. The
  // digests cover times as well as bytes, so a source file rewritten with the same contents still
  // fails.
  void ExpectSourcesUntouched() const {
    int i = 0;
    for (const char* disk : {"program", "printer", "utility", "sample"}) {
      SCOPED_TRACE(disk);
      EXPECT_EQ(e2e::TreeDigest(disks_ + "/" + disk), before_[i++]);
    }
  }

  // The one printer driver installed below dest: the driver of the first model listed.
  void ExpectOneDriver(const std::string& dest) const {
    // The size test keeps substr from starting before the beginning of a name shorter than the
    // extension.
    std::vector<std::string> drivers;
    for (const std::string& f : e2e::FileList(dest))
      if (f.size() > 4 && f.substr(f.size() - 4) == ".KMX") drivers.push_back(f);
    // A wrong count returns here, so drivers[0] exists below. The driver has the same relative
    // path on the printer disk and below dest.
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_TRUE(e2e::InstalledCopy(disks_ + "/printer/" + drivers[0], dest + "/" + drivers[0]));
  }

  // Must stay declared before disks_, which is initialised from its path.
  TempDir work_;
  std::string disks_ = work_.str() + "/demo";
  std::vector<std::string> before_;
};

// One row of an expectation table. Source and destination are separate because some files change
// directory: FONTS/HIRES/ROMANHI.FNT arrives as FONTS/ROMANHI.FNT.
struct DemoFile {
  const char* disk;    // source disk directory
  const char* source;  // path on it
  const char* dest;    // path below the destination
};

// The printer steps are the same on every destination: the information above the disk
// request, the first model taken, no further printers.
const char* const kPrinterAndUtilityKeys = R"(
  expect "Tarnwell supports many popular printers with special"
  expect "Place Printer Disk in drive A:" insert A: 2 Enter
  expect "Select Printer" Enter
  expect "Would you like to select additional printers? (Y/N):" N
  expect "Place Utilities Disk in drive A:" insert A: 3 Enter
  expect "Would you like these sample files copied? (Y/N):" Y
  expect "Place Sample Disk in drive A:" insert A: 4 Enter
)";

// Covers the fullest installation: the table holds the high-resolution fonts, the extra shapes and
// the clip art, which the floppy test does not expect.
TEST_F(DemoDisks, InstallOntoAHardDisk) {
  std::vector<std::string> args = Sources();
  args.insert(args.end(), {"-C", work_.Sub("c")});

  // The second Enter accepts the offered destination C:\TARN3, and Y has the missing directory
  // created. The first piece is a std::string so that + can join it to the shared steps and the
  // raw literal.
  auto run = RunBinary(work_, args,
                       std::string("Enter Enter\n"
                                   "expect \"The directory, C:\\TARN3, does not exist.\" Y\n") +
                           kPrinterAndUtilityKeys + R"(
    expect "Would you like to view the README file? (Y/N):" Y
    expect "TARNWELL 3  -  README" Esc
  )");

  // A wrong exit status ends the test here, before the file checks, and prints the messages and
  // the final screen.
  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  EXPECT_TRUE(Has(run.screen, "To run Tarnwell now, type:"));
  const DemoFile files[] = {
      {"program", "README", "README"},
      {"program", "TARN.EXE", "TARN.EXE"},
      {"program", "TARN.CFG", "TARN.CFG"},
      {"program", "TARN.HLP", "TARN.HLP"},
      {"program", "TARN.OVL", "TARN.OVL"},
      {"program", "FONTS/ROMAN.FNT", "FONTS/ROMAN.FNT"},
      {"program", "FONTS/SWISS.FNT", "FONTS/SWISS.FNT"},
      {"program", "FONTS/SCRIPT.FNT", "FONTS/SCRIPT.FNT"},
      {"program", "FONTS/MONO.FNT", "FONTS/MONO.FNT"},
      {"program", "FONTS/HIRES/ROMANHI.FNT", "FONTS/ROMANHI.FNT"},
      {"program", "FONTS/HIRES/SWISSHI.FNT", "FONTS/SWISSHI.FNT"},
      {"program", "SHAPES/BASIC.SHP", "SHAPES/BASIC.SHP"},
      {"program", "SHAPES/FLOW.SHP", "SHAPES/FLOW.SHP"},
      {"program", "SHAPES/ORG.SHP", "SHAPES/ORG.SHP"},
      {"program", "SHAPES/NETWORK.SHP", "SHAPES/NETWORK.SHP"},
      {"program", "EXTRA/ELECTRIC.SHP", "SHAPES/ELECTRIC.SHP"},
      {"program", "EXTRA/FLOOR.SHP", "SHAPES/FLOOR.SHP"},
      {"program", "CLIPART/SYMBOLS.LIB", "CLIPART/SYMBOLS.LIB"},  // larger than the buffer
      {"utility", "IMPORT.EXE", "IMPORT.EXE"},
      {"utility", "PCXEXP.EXE", "PCXEXP.EXE"},
      {"utility", "PFONTS/ROMAN.PFN", "PFONTS/ROMAN.PFN"},
      {"utility", "PFONTS/SWISS.PFN", "PFONTS/SWISS.PFN"},
      {"utility", "PFONTS/GOTHIC.PFN", "PFONTS/GOTHIC.PFN"},
      {"sample", "ORGCHART.TCH", "SAMPLES/ORGCHART.TCH"},
      {"sample", "FLOWCHRT.TCH", "SAMPLES/FLOWCHRT.TCH"},
      {"sample", "NETWORK.TCH", "SAMPLES/NETWORK.TCH"},
      {"sample", "SALES.TCH", "SAMPLES/SALES.TCH"},
      {"sample", "TIMELINE.TCH", "SAMPLES/TIMELINE.TCH"},
  };
  // Drive C: is the directory c below work_, so C:\TARN3 is c/TARN3 on the host.
  const std::string dest = work_.str() + "/c/TARN3";
  std::vector<std::string> expected;
  for (const DemoFile& f : files) {
    SCOPED_TRACE(f.dest);
    EXPECT_TRUE(e2e::InstalledCopy(disks_ + "/" + f.disk + "/" + f.source, dest + "/" + f.dest));
    expected.push_back(f.dest);
  }
  ExpectOneDriver(dest);
  // The loop above cannot notice surplus files, so the whole list is compared too. Drivers are
  // taken out because the table has no row for them. FileList is already sorted and remove_if
  // keeps the order, so just the expected names need sorting.
  std::vector<std::string> installed = e2e::FileList(dest);
  installed.erase(std::remove_if(installed.begin(), installed.end(),
                                 [](const std::string& f) { return f.find(".KMX") != f.npos; }),
                  installed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(installed, expected);
  ExpectSourcesUntouched();
}

// Three 360K disks in drive B:, two of them used. The README is read from the new
// program disk: with the second copy disk still in the drive it is refused first.
TEST_F(DemoDisks, InstallOnto360KFloppiesInDriveB) {
  std::vector<std::string> args = Sources();
  // Repeating -B stacks the blanks in drive B: as positions 1 to 3, which is what insert B: 2 and
  // insert B: 1 in the script refer to.
  for (const char* blank : {"blank1", "blank2", "blank3"})
    args.insert(args.end(), {"-B", disks_ + "/" + blank + ",format=360K"});

  // The Backspaces empty the destination field before B: is typed. At the README step the first
  // Enter is pressed with blank2 still in the drive, which brings up the refusal; inserting
  // position 1 then lets the README open.
  auto run = RunBinary(work_, args, std::string(R"(
    Enter Backspace Backspace Backspace "B:" Enter
    expect "3-1/2  1.4M" Enter
    expect "Put a new, formatted disk in drive B:" insert B: 2 Enter
  )") + kPrinterAndUtilityKeys + R"(
    expect "Would you like to view the README file? (Y/N):" Y
    expect "Place your new Program Disk in drive B: and press  Enter :" Enter
    expect "Incorrect disk!  Place the correct disk in the drive." insert B: 1 Enter
    expect "TARNWELL 3  -  README" Esc
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_TRUE(Has(run.screen, "To run Tarnwell now, place the new program disk in drive B:"));
  // Destinations begin with the blank's directory because they are relative to disks_, not to a
  // single root. Four files go to blank1 and the rest to blank2.
  const DemoFile files[] = {
      {"program", "README", "blank1/README"},
      {"program", "TARN.EXE", "blank1/TARN.EXE"},
      {"program", "TARN.CFG", "blank1/TARN.CFG"},
      {"program", "TARN.HLP", "blank1/TARN.HLP"},
      {"program", "TARN.OVL", "blank2/TARN.OVL"},
      {"program", "FONTS/ROMAN.FNT", "blank2/FONTS/ROMAN.FNT"},
      {"program", "FONTS/SWISS.FNT", "blank2/FONTS/SWISS.FNT"},
      {"program", "FONTS/SCRIPT.FNT", "blank2/FONTS/SCRIPT.FNT"},
      {"program", "FONTS/MONO.FNT", "blank2/FONTS/MONO.FNT"},
      {"program", "SHAPES/BASIC.SHP", "blank2/SHAPES/BASIC.SHP"},
      {"program", "SHAPES/FLOW.SHP", "blank2/SHAPES/FLOW.SHP"},
      {"program", "SHAPES/ORG.SHP", "blank2/SHAPES/ORG.SHP"},
      {"program", "SHAPES/NETWORK.SHP", "blank2/SHAPES/NETWORK.SHP"},
      {"utility", "IMPORT.EXE", "blank2/IMPORT.EXE"},
      {"utility", "PCXEXP.EXE", "blank2/PCXEXP.EXE"},
      {"utility", "PFONTS/ROMAN.PFN", "blank2/PFONTS/ROMAN.PFN"},
      {"utility", "PFONTS/SWISS.PFN", "blank2/PFONTS/SWISS.PFN"},
      {"utility", "PFONTS/GOTHIC.PFN", "blank2/PFONTS/GOTHIC.PFN"},
      {"sample", "ORGCHART.TCH", "blank2/SAMPLES/ORGCHART.TCH"},
      {"sample", "FLOWCHRT.TCH", "blank2/SAMPLES/FLOWCHRT.TCH"},
      {"sample", "NETWORK.TCH", "blank2/SAMPLES/NETWORK.TCH"},
      {"sample", "SALES.TCH", "blank2/SAMPLES/SALES.TCH"},
      {"sample", "TIMELINE.TCH", "blank2/SAMPLES/TIMELINE.TCH"},
  };
  std::vector<std::string> expected;
  for (const DemoFile& f : files) {
    SCOPED_TRACE(f.dest);
    EXPECT_TRUE(e2e::InstalledCopy(disks_ + "/" + f.disk + "/" + f.source, disks_ + "/" + f.dest));
    expected.push_back(f.dest);
  }
  // The printer disk is asked for after the change to the second copy disk, so the driver belongs
  // on blank2.
  ExpectOneDriver(disks_ + "/blank2");
  // blank3 is listed although no row names it, so a file written there makes the comparison fail.
  // Visiting the blanks in name order keeps the joined list sorted.
  std::vector<std::string> installed;
  for (const char* blank : {"blank1", "blank2", "blank3"}) {
    for (const std::string& f : e2e::FileList(disks_ + "/" + blank))
      if (f.find(".KMX") == f.npos) installed.push_back(std::string(blank) + "/" + f);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(installed, expected);
  ExpectSourcesUntouched();
}

}  // namespace
