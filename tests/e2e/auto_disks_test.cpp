// The demo installation onto 360K floppies on a one-floppy machine, every
// disk put in by the machine: the key script has no insert at all.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_machine.h"

namespace {

using testing_support::BinaryRun;
using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// Each prompt of the run in order, with the key that answers it.
const char kKeys[] = R"keys(
expect "Welcome to the Tarnwell 3 Installation Program."  Enter
expect "A:\"                                              Enter
expect "blank, freshly formatted disk(s)"                 Enter
expect "Put a new, formatted disk in drive A:"            Enter
expect "Place the Program Disk in drive A:"               Enter
expect "Put a new, formatted disk in drive A:"            Enter
expect "Place the Program Disk in drive A:"               Enter
expect "Put the previous copy disk in drive A:"           Enter
expect "Place the Program Disk in drive A:"               Enter
expect "Put the previous copy disk in drive A:"           Enter
expect "Place Printer Disk in drive A:"                   Enter
expect "Apple LaserWriter"                                Enter
expect "select additional printers? (Y/N):"               N
expect "Put the previous copy disk in drive A:"           Enter
expect "Place Utilities Disk in drive A:"                 Enter
expect "Put the previous copy disk in drive A:"           Enter
expect "Place the Utilities Disk in drive A:"             Enter
expect "Put the previous copy disk in drive A:"           Enter
expect "sample files copied? (Y/N):"                      Y
expect "Place Sample Disk in drive A:"                    Enter
expect "Put the previous copy disk in drive A:"           Enter
expect "view the README file? (Y/N):"                     Y
expect "Place your new Program Disk in drive A:"          Enter
expect "WHAT'S NEW IN 1.03"                               Esc
expect "--- Installation complete. ---"
)keys";

TEST(AutoDisks, InstallsTheDemoDisksOntoFloppiesWithoutAnInsert) {
  std::string tool = e2e::BuiltTool("tarn_demo");
  // The demo disks come from a separate program; when it was not built there is nothing to
  // install, so the test is skipped and not failed.
  if (tool.empty()) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
  TempDir work;
  std::string demo = work.str() + "/demo";
  int status = 0;
  e2e::RunCommand({tool, demo}, &status);
  ASSERT_EQ(status, 0);
  // The run saves its screens in this directory, which lets the check after the run look at
  // prompts that the final screen no longer shows.
  std::string screens = work.Sub("screens");
  std::vector<std::string> args = {"--auto-disks", "--screens", screens};
  // The seven media all go to drive A, the four labelled source disks first and then three blank
  // 360K disks. Each is added as a pair of arguments, such as -A and demo/blank1,format=360K, so
  // the machine has one drive and a box of disks to choose from.
  for (const char* disk :
       {"program,label=PROGRAM", "printer,label=PRINTER", "utility,label=UTILITY",
        "sample,label=SAMPLE", "blank1,format=360K", "blank2,format=360K", "blank3,format=360K"})
    args.insert(args.end(), {"-A", demo + "/" + disk});

  // The script names a prompt before each key, so a prompt it does not list makes an expect fail
  // and the run end with a status other than 0.
  BinaryRun run = RunBinary(work, args, kKeys);
  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_TRUE(Has(run.screen, "Tarnwell 3 has been successfully installed.")) << run.screen;
  // Every disk asked for was the right one: none was ever refused.
  for (const std::string& screen : e2e::ScreensIn(screens))
    EXPECT_FALSE(Has(screen, "Incorrect disk!")) << screen;

  // The first new disk holds the Program Disk's main files, the second the
  // rest; the third stays blank.
  const std::vector<std::string> first = {"README", "TARN.CFG", "TARN.EXE", "TARN.HLP"};
  // The lists are compared whole, so an extra file on the disk fails as much as a missing one.
  EXPECT_EQ(e2e::FileList(demo + "/blank1"), first);
  EXPECT_TRUE(e2e::FileList(demo + "/blank3").empty());
  // Paths are relative to the demo directory, source first. The rows take at least one file from
  // each of the four source disks, and show that subdirectories are kept, as in SHAPES/FLOW.SHP,
  // while TIMELINE.TCH from the root of the sample disk lands in SAMPLES.
  const std::pair<const char*, const char*> copies[] = {
      {"program/README", "blank1/README"},
      {"program/TARN.EXE", "blank1/TARN.EXE"},
      {"program/TARN.OVL", "blank2/TARN.OVL"},
      {"program/SHAPES/FLOW.SHP", "blank2/SHAPES/FLOW.SHP"},
      {"printer/PSCRIPT.KMX", "blank2/PSCRIPT.KMX"},
      {"utility/PFONTS/GOTHIC.PFN", "blank2/PFONTS/GOTHIC.PFN"},
      {"sample/TIMELINE.TCH", "blank2/SAMPLES/TIMELINE.TCH"},
  };
  for (const auto& [source, copy] : copies)
    EXPECT_TRUE(e2e::InstalledCopy(demo + "/" + source, demo + "/" + copy));
}

}  // namespace
