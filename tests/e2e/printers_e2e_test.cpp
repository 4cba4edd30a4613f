#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

const char* const kClearField =
    "Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace\n";

// Three picks: Apple LaserWriter and Apple LaserWriter Plus, both listed by
// PSCRIPT.KMX, and then H, which lands on Houston Instrument DMP-40 of PLOTTER.KMX.
// Alt-H in the second list shows the printer help; the list comes back after it.
const char* const kThreePicks = R"(
  expect "Select Printer" expect "Apple LaserWriter" Enter
  expect "Would you like to select additional printers? (Y/N):" Y
  expect "Select Additional Printers" Down Alt-H
  expect "Choose your printer from the available list.  If your printer" Enter
  expect "Select Additional Printers" expect "Apple LaserWriter Plus" Enter
  expect "Would you like to select additional printers? (Y/N):" Y
  H Enter
  expect "Would you like to select additional printers? (Y/N):" N
)";

class PrinterRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = work.str() + "/demo";
    ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
    printerBefore = e2e::TreeDigest(demo + "/printer");
  }

  TempDir work;
  std::string demo;
  std::string printerBefore;
};

TEST_F(PrinterRuns, FreshHardDiskInstallationCopiesEachPickedDriverFileOnce) {
  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  std::string screens = work.str() + "/screens";
  args.insert(args.end(), {"-C", demo + "/harddisk", "--screens", screens});

  auto run = RunBinary(work, args, std::string(R"(
    Enter
    expect "C:\TARN3" Enter
    expect "The directory, C:\TARN3, does not exist." Y
    expect "Place Printer Disk in drive A:" insert A: 2 Enter
  )") + kThreePicks + R"(
    expect "Place Utilities Disk in drive A:" insert A: 3 Enter
    expect "Would you like these sample files copied? (Y/N):" Y
    expect "Place Sample Disk in drive A:" insert A: 4 Enter
    expect "Would you like to view the README file? (Y/N):" Y
    PgDn PgDn PgDn PgUp Esc
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  EXPECT_TRUE(e2e::HoldsExactly(demo + "/harddisk/TARN3", demo,
                                e2e::DemoInstallation(3, true, {"PLOTTER.KMX", "PSCRIPT.KMX"})));
  EXPECT_EQ(e2e::TreeDigest(demo + "/printer"), printerBefore);

  // The help window stood in place of the list and the list came back after it.
  std::vector<std::string> help =
      e2e::ScreensShowing(screens, "your printer manual or the printer manufacturer.");
  ASSERT_EQ(help.size(), 1u);
  EXPECT_TRUE(Has(e2e::ScreenRow(help[0], 5), "─ Help ─"));
  EXPECT_FALSE(Has(help[0], "Apple LaserWriter"));
}

// The README is paged through: every screen of the viewer shows 17 lines of the file
// from the top item the list keeps, the last being the blank item after the file.
TEST_F(PrinterRuns, ReadmeOfTheDemoPagesThroughTheWholeFile) {
  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  std::string screens = work.str() + "/screens";
  args.insert(args.end(), {"-C", demo + "/harddisk", "--screens", screens});

  auto run = RunBinary(work, args, R"(
    Enter Enter Y
    expect "Place Printer Disk in drive A:" insert A: 2 Enter
    expect "Select Printer" Enter
    expect "additional printers" N
    expect "Place Utilities Disk in drive A:" insert A: 3 Enter
    expect "Would you like these sample files copied? (Y/N):" N
    expect "Would you like to view the README file? (Y/N):" Y
    PgDn PgDn PgDn PgUp End Home Esc
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  std::vector<std::string> lines;
  {
    std::string text = e2e::ReadFile(demo + "/program/README"), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    lines.push_back("");  // the blank item after the last line
  }
  ASSERT_EQ(lines.size(), 63u);
  std::vector<std::string> all = e2e::ScreensIn(screens);
  // 63 items in 17 rows: PgDn from the top shows item 17 first, then 34, then 35 (the
  // view scrolls only as far as the rows stay full); PgUp goes back a page from the
  // highlighted item 34; End and Home show the last and the first page.
  const int tops[] = {0, 17, 34, 35, 18, 46, 0};
  ASSERT_GE(all.size(), std::size(tops));
  size_t first = all.size() - std::size(tops);
  for (size_t i = 0; i < std::size(tops); ++i) {
    SCOPED_TRACE("viewer screen " + std::to_string(i));
    const std::string& screen = all[first + i];
    EXPECT_TRUE(Has(e2e::ScreenRow(screen, 5), "View Readme"));
    for (int r = 0; r < 17; ++r) {
      std::string want = lines[tops[i] + r].substr(0, 68);
      while (!want.empty() && want.back() == ' ') want.pop_back();
      EXPECT_EQ(e2e::ScreenRow(screen, 6 + r, 6, 68), want) << "row " << r;
    }
  }
}

TEST_F(PrinterRuns, FreshFloppyInstallationPutsTheDriversOnTheSecondDisk) {
  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  for (const char* blank : {"/blank1,format=360K", "/blank2,format=360K"})
    args.insert(args.end(), {"-B", demo + blank});

  auto run = RunBinary(work, args, std::string("Enter\n") + kClearField + R"(
    "B:" Enter
    expect "You must have blank, freshly formatted disk(s) available" Enter
    expect "Put a new, formatted disk in drive B:" insert B: 2 Enter
    expect "Place Printer Disk in drive A:" insert A: 2 Enter
  )" + kThreePicks + R"(
    expect "Place Utilities Disk in drive A:" insert A: 3 Enter
    expect "Would you like these sample files copied? (Y/N):" Y
    expect "Place Sample Disk in drive A:" insert A: 4 Enter
    expect "Would you like to view the README file? (Y/N):" Y
    expect "Place your new Program Disk in drive B: and press  Enter :" Enter
    expect "Incorrect disk!  Place the correct disk in the drive." insert B: 1 Enter
    expect "View Readme" expect "TARNWELL 3  -  README" Esc
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_TRUE(Has(run.screen, "To run Tarnwell now, place the new program disk in drive B:"));
  std::vector<e2e::InstalledFile> all =
      e2e::DemoInstallation(1, false, {"PLOTTER.KMX", "PSCRIPT.KMX"});
  std::vector<e2e::InstalledFile> first, second;
  for (const e2e::InstalledFile& f : all) {
    bool onFirst =
        f.dest == "README" || f.dest == "TARN.EXE" || f.dest == "TARN.CFG" || f.dest == "TARN.HLP";
    (onFirst ? first : second).push_back(f);
  }
  EXPECT_TRUE(e2e::HoldsExactly(demo + "/blank1", demo, first));
  EXPECT_TRUE(e2e::HoldsExactly(demo + "/blank2", demo, second));
  EXPECT_EQ(e2e::TreeDigest(demo + "/printer"), printerBefore);
}

class AddPrinters : public PrinterRuns {
 protected:
  void SetUp() override {
    PrinterRuns::SetUp();
    e2e::WriteFile(demo + "/harddisk", "TARN3/README", "Installed earlier.\r\n",
                   e2e::LocalStamp(1991, 5, 27, 10, 30, 0));
    work.Write("other/NOTES.TXT", "not a printer disk\r\n");
  }

  std::vector<std::string> Args() const {
    return {"-A",      work.str() + "/other,label=PRINTER1",
            "-A",      demo + "/printer,label=PRINTER",
            "-C",      demo + "/harddisk",
            "--start", "C:\\TARN3\\TARNINST.EXE"};
  }
};

// C: is refused as no floppy and a disk labelled PRINTER1 as the wrong disk; then
// Epson FX-286e (DOT9.KMX) and both models named Epson FX-80 are picked: the one of
// FX80.KMX, registered later, stands first; the one of DOT9.KMX shares its file.
TEST_F(AddPrinters, DriversLandInTheStartDirectory) {
  auto run = RunBinary(work, Args(), R"(
    Enter
    expect "Select Additional Printers"
    expect "Would you like to select a printer? (Y/N): " Y
    expect "Place the Printer Disk in drive  A: and press  Enter ," c Enter
    expect "You must specifiy a floppy drive!" Enter
    expect "Place the Printer Disk in drive  C: and press" a Enter
    expect "Incorrect disk!  Place the correct disk in the drive." Enter
    expect "Place the Printer Disk in drive  A:" insert A: 2 Enter
    expect "Select Additional Printers" E Enter
    expect "Would you like to select additional printers? (Y/N):" Y
    Down Enter
    expect "Would you like to select additional printers? (Y/N):" Y
    Down Enter
    expect "Would you like to select additional printers? (Y/N):" N
    expect "Would you like to view the README file? (Y/N):" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  EXPECT_TRUE(Has(run.screen, "If you have selected a printer, you will have to configure"));
  EXPECT_FALSE(Has(run.screen, "successfully installed"));
  const std::string dir = demo + "/harddisk/TARN3";
  EXPECT_EQ(e2e::FileList(demo + "/harddisk"),
            (std::vector<std::string>{"TARN3/DOT9.KMX", "TARN3/FX80.KMX", "TARN3/README"}));
  EXPECT_TRUE(e2e::InstalledCopy(demo + "/printer/DOT9.KMX", dir + "/DOT9.KMX"));
  EXPECT_TRUE(e2e::InstalledCopy(demo + "/printer/FX80.KMX", dir + "/FX80.KMX"));
  EXPECT_EQ(e2e::ReadFile(dir + "/README"), "Installed earlier.\r\n");
  EXPECT_EQ(e2e::TreeDigest(demo + "/printer"), printerBefore);
}

TEST_F(AddPrinters, DecliningToSelectCopiesNothing) {
  std::string before = e2e::TreeDigest(demo + "/harddisk");

  auto run = RunBinary(work, Args(), R"(
    Enter
    expect "Would you like to select a printer? (Y/N): " N
    expect "Would you like to view the README file? (Y/N):" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  EXPECT_FALSE(Has(run.screen, "Printer Disk"));
  EXPECT_EQ(e2e::TreeDigest(demo + "/harddisk"), before);
}

}  // namespace
