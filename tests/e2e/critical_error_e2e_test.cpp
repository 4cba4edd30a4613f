#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// The box covers columns 21 to 58 and rows 19 to 22, its frame one column inside.
constexpr int kBoxLeft = 21, kBoxTop = 19, kBoxRight = 58, kBoxBottom = 22;

class CriticalErrorRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = work.str() + "/demo";
    screens = work.str() + "/screens";
    ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  }

  std::vector<std::string> HardDiskArgs() const {
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    args.insert(args.end(), {"-C", demo + "/harddisk", "--screens", screens, "--attrs"});
    return args;
  }

  TempDir work;
  std::string demo;
  std::string screens;
};

const char* const kToPrinterPrompt = R"(
  Enter Enter Y
  expect "Place Printer Disk in drive A:" eject A: Enter
)";

TEST_F(CriticalErrorRuns, EmptyDriveThenInsertAndRetryContinues) {
  auto run = RunBinary(work, HardDiskArgs(), std::string(kToPrinterPrompt) + R"(
    expect "Drive not ready. Drive A:" expect "Retry or Abort:" Enter Esc x Ctrl-C
    expect "Drive not ready. Drive A:" insert A: 2 R
    expect "Select Printer" expect "Apple LaserWriter" Ctrl-C
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 2), "--- Installation aborted. ---");
  std::vector<std::string> boxes = e2e::ScreensShowing(screens, "Drive not ready.");
  ASSERT_EQ(boxes.size(), 5u) << "Enter, Esc, x and Ctrl-C leave the box up";
  EXPECT_EQ(e2e::ScreenRow(boxes[0], kBoxTop + 1, kBoxLeft, 38),
            " ║  Drive not ready. Drive A:       ║");
  EXPECT_EQ(e2e::ScreenRow(boxes[0], kBoxTop + 2, kBoxLeft, 38),
            " ║  Retry or Abort:                 ║");
  for (const std::string& box : boxes) EXPECT_EQ(box, boxes[0]);
}

TEST_F(CriticalErrorRuns, AbortEndsWithStatusOne) {
  auto run = RunBinary(work, HardDiskArgs(), std::string(kToPrinterPrompt) + R"(
    expect "Drive not ready. Drive A:" a
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 1));
  EXPECT_FALSE(Has(run.screen, "Installation complete"));
  EXPECT_TRUE(e2e::Exists(demo + "/harddisk/TARN3/TARN.EXE"));
  EXPECT_FALSE(e2e::Exists(demo + "/harddisk/TARN3/IMPORT.EXE"));
}

// Add-printers mode: Enter at the Printer Disk prompt with the drive empty brings the
// box; Retry with the drive still empty brings it again; after r with a disk without a
// label the program tells of the wrong disk and returns to the prompt. The screen at
// the prompt afterwards equals the one before cell for cell, attributes included, and
// each box changed nothing outside its rectangle.
TEST_F(CriticalErrorRuns, ScreenUnderTheBoxComesBack) {
  work.Write("nolabel/NOTES.TXT", "no label here\r\n");
  work.Sub("c/TARN3");
  auto run = RunBinary(
      work,
      {"-A", work.str() + "/nolabel", "-A", demo + "/printer,label=PRINTER", "-C",
       work.str() + "/c", "--start", "C:\\TARN3\\TARNINST.EXE", "--screens", screens, "--attrs"},
      R"(
    Enter
    expect "Would you like to select a printer? (Y/N): " Y
    expect "Place the Printer Disk in drive" eject A: Enter
    expect "Drive not ready. Drive A:" R
    expect "Drive not ready. Drive A:" insert A: 1 r
    expect "Incorrect disk!  Place the correct disk in the drive." Enter
    expect "Place the Printer Disk in drive" Ctrl-C
  )",
      true);

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  std::vector<std::string> all = e2e::ScreensIn(screens);
  ASSERT_EQ(all.size(), 7u);
  const std::string& before = all[2];
  const std::string& after = all[6];
  EXPECT_TRUE(Has(before, "Place the Printer Disk in drive"));
  EXPECT_TRUE(e2e::SameOutside(before, after, 1, 0, 0, 0));
  for (int i : {3, 4}) {
    SCOPED_TRACE("box " + std::to_string(i - 2));
    EXPECT_TRUE(Has(all[i], "Drive not ready. Drive A:"));
    EXPECT_TRUE(e2e::SameOutside(before, all[i], kBoxLeft, kBoxTop, kBoxRight, kBoxBottom));
    EXPECT_FALSE(e2e::SameOutside(before, all[i], 1, 0, 0, 0));
  }
}

// A write-protected destination floppy: labelling the first new disk fails in the box;
// a writable disk and Retry finish the installation on it, Abort ends with 1 and
// nothing on either disk.
TEST_F(CriticalErrorRuns, WriteProtectedDestination) {
  struct Case {
    const char* name;
    const char* answer;
    int status;
  };
  const Case cases[] = {
      {"retry on a writable disk", R"(insert B: 2 R
        expect "Place Printer Disk in drive A:" insert A: 2 Enter
        expect "Select Printer" Enter
        expect "additional printers" N
        expect "Place Utilities Disk in drive A:" insert A: 3 Enter
        expect "sample files copied" N
        expect "view the README file" N)",
       0},
      {"abort", "A", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir runDir;
    std::string d = runDir.str() + "/demo";
    ASSERT_TRUE(e2e::WriteDemoDisks(d));
    std::vector<std::string> args = e2e::DemoSourceArgs(d);
    args.insert(args.end(),
                {"-B", d + "/blank1,format=1.44M,ro", "-B", d + "/blank2,format=1.44M"});

    auto run = RunBinary(runDir, args, std::string(R"(
      Enter
      Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace
      "B:" Enter
      expect "You must have blank, freshly formatted disk(s) available" Enter
      expect "Write-protected disk. Drive B:" expect "Retry or Abort:"
    )") + c.answer + "\n");

    ASSERT_TRUE(e2e::EndedWith(run, c.status));
    EXPECT_TRUE(e2e::FileList(d + "/blank1").empty());
    if (c.status == 0) {
      EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
      std::vector<e2e::InstalledFile> want;
      for (const e2e::InstalledFile& f : e2e::DemoInstallation(3, false, {"PSCRIPT.KMX"}))
        if (f.dest.rfind("SAMPLES/", 0) != 0) want.push_back(f);
      EXPECT_TRUE(e2e::HoldsExactly(d + "/blank2", d, want));
    } else {
      EXPECT_TRUE(e2e::FileList(d + "/blank2").empty());
    }
  }
}

}  // namespace
