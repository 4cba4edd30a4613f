/*
 * Writes the demo disks, describes them as drive arguments or as a machine configuration, and
 * states what installing them must leave behind. WriteDemoDisks has to run first, as the paths
 * formed elsewhere lie below its directory. DemoInstallation gives the expected files for a kind
 * of destination, and HoldsExactly checks a real tree against such a list, first by name, then by
 * content and time.
 */
#include <algorithm>

#include "e2e/e2e_support.h"

namespace e2e {

// RunCommand leaves the status at -1 when the generator cannot be started, so that counts as
// failure just like a nonzero exit.
bool WriteDemoDisks(const std::string& dir) {
  std::string tool = BuiltTool("tarn_demo");
  if (tool.empty()) return false;
  int status = -1;
  RunCommand({tool, dir}, &status);
  return status == 0;
}

// Keys for an installation onto C:\TARN3 with one printer driver and the samples, declining the
// README. The insert numbers are positions in DemoSourceArgs, so the two must change together.
const char* const kDemoOntoC = R"(
  Enter
  expect "C:\TARN3" Enter
  expect "The directory, C:\TARN3, does not exist." Y
  expect "Place Printer Disk in drive A:" insert A: 2 Enter
  expect "Select Printer" Enter
  expect "Would you like to select additional printers? (Y/N):" N
  expect "Place Utilities Disk in drive A:" insert A: 3 Enter
  expect "Would you like these sample files copied? (Y/N):" Y
  expect "Place Sample Disk in drive A:" insert A: 4 Enter
  expect "Would you like to view the README file? (Y/N):" N
)";

std::vector<std::string> DemoSourceArgs(const std::string& demo) {
  return {"-A", demo + "/program,label=PROGRAM", "-A", demo + "/printer,label=PRINTER",
          "-A", demo + "/utility,label=UTILITY", "-A", demo + "/sample,label=SAMPLE"};
}

// Puts the four disks into box A in the same order and with the same labels as DemoSourceArgs.
machine::MachineConfig DemoConfig(const std::string& demo, const std::string& dest) {
  machine::MachineConfig config;
  for (const char* disk : {"program", "printer", "utility", "sample"}) {
    machine::MediumArg arg;
    arg.path = demo + "/" + disk;
    std::string label = disk;
    // Shifts a letter to upper case, so program becomes PROGRAM. This works for a to z alone,
    // which the four names keep to.
    for (char& c : label) c = char(c - 'a' + 'A');
    arg.label = label;
    config.boxA.push_back(arg);
  }
  config.fixed.push_back({'C', dest});
  // A fixed clock keeps the run independent of the real date.
  config.clock = "1993-06-01 09:30:00";
  // The report lies beside the destination directory, not in it, so it does not turn up among the
  // installed files.
  config.reportFile = dest + ".json";
  return config;
}

// Begins with the 23 files common to the destination classes and adds to them. A fixed disk of
// class 3 gets 23 + 2 + 2 + 1 = 28 files before the drivers.
std::vector<InstalledFile> DemoInstallation(int destClass, bool fixedDisk,
                                            const std::vector<std::string>& drivers) {
  std::vector<InstalledFile> files = {
      {"README", "program/README"},
      {"TARN.EXE", "program/TARN.EXE"},
      {"TARN.CFG", "program/TARN.CFG"},
      {"TARN.HLP", "program/TARN.HLP"},
      {"TARN.OVL", "program/TARN.OVL"},
      {"FONTS/ROMAN.FNT", "program/FONTS/ROMAN.FNT"},
      {"FONTS/SWISS.FNT", "program/FONTS/SWISS.FNT"},
      {"FONTS/SCRIPT.FNT", "program/FONTS/SCRIPT.FNT"},
      {"FONTS/MONO.FNT", "program/FONTS/MONO.FNT"},
      {"SHAPES/BASIC.SHP", "program/SHAPES/BASIC.SHP"},
      {"SHAPES/FLOW.SHP", "program/SHAPES/FLOW.SHP"},
      {"SHAPES/ORG.SHP", "program/SHAPES/ORG.SHP"},
      {"SHAPES/NETWORK.SHP", "program/SHAPES/NETWORK.SHP"},
      {"IMPORT.EXE", "utility/IMPORT.EXE"},
      {"PCXEXP.EXE", "utility/PCXEXP.EXE"},
      {"PFONTS/ROMAN.PFN", "utility/PFONTS/ROMAN.PFN"},
      {"PFONTS/SWISS.PFN", "utility/PFONTS/SWISS.PFN"},
      {"PFONTS/GOTHIC.PFN", "utility/PFONTS/GOTHIC.PFN"},
      {"SAMPLES/ORGCHART.TCH", "sample/ORGCHART.TCH"},
      {"SAMPLES/FLOWCHRT.TCH", "sample/FLOWCHRT.TCH"},
      {"SAMPLES/NETWORK.TCH", "sample/NETWORK.TCH"},
      {"SAMPLES/SALES.TCH", "sample/SALES.TCH"},
      {"SAMPLES/TIMELINE.TCH", "sample/TIMELINE.TCH"},
  };
  // The class tests build on each other: class 3 passes both this one and the next.
  if (destClass >= 2) {
    files.push_back({"SHAPES/ELECTRIC.SHP", "program/EXTRA/ELECTRIC.SHP"});
    files.push_back({"SHAPES/FLOOR.SHP", "program/EXTRA/FLOOR.SHP"});
  }
  if (destClass >= 3) {
    files.push_back({"FONTS/ROMANHI.FNT", "program/FONTS/HIRES/ROMANHI.FNT"});
    files.push_back({"FONTS/SWISSHI.FNT", "program/FONTS/HIRES/SWISSHI.FNT"});
  }
  if (fixedDisk) files.push_back({"CLIPART/SYMBOLS.LIB", "program/CLIPART/SYMBOLS.LIB"});
  for (const std::string& d : drivers) files.push_back({d, "printer/" + d});
  return files;
}

::testing::AssertionResult HoldsExactly(const std::string& root, const std::string& demo,
                                        const std::vector<InstalledFile>& expected) {
  std::vector<std::string> want;
  for (const InstalledFile& f : expected) want.push_back(f.dest);
  std::sort(want.begin(), want.end());
  std::vector<std::string> got = FileList(root);
  // Equal sorted lists rule out missing and surplus files at once; the failure prints both lists.
  if (got != want) {
    auto failure = ::testing::AssertionFailure() << root << " holds:";
    for (const std::string& g : got) failure << " " << g;
    failure << "\nexpected:";
    for (const std::string& w : want) failure << " " << w;
    return failure;
  }
  for (const InstalledFile& f : expected) {
    auto same = InstalledCopy(demo + "/" + f.source, root + "/" + f.dest);
    if (!same) return same;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
