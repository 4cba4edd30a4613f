/*
 * Checks the copying of printer drivers and the prompt for the disk that holds them.
 * BuildPrinterList reads the .KMX files into the global catalogue, models are picked,
 * CopyPrinterFiles stages their files and releases the catalogue, and FlushCopies brings the
 * staged data to the hard disk. The prompt tests queue their keys before the call and then look at
 * the screens recorded on the way.
 */
#include "printers/driver_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "install/state.h"
#include "printers/catalogue.h"
#include "printers/kmx_fixture.h"
#include "printers/printer_machine.h"
#include "support/test_data.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

using printers_test::Kmx;
using printers_test::PrinterMachine;
using testing_support::KeyFor;
using testing_support::TempDir;
using Names = std::vector<std::string>;

using testing_support::Has;

// Marks models as PickPrinter would, but without the list on screen. A name that is not in the
// catalogue is passed over silently, so a misspelt one shows up only in later checks.
void Pick(const char* name) {
  for (PrinterModel* m = printerModels; m; m = m->next)
    if (std::strcmp(m->modelName, name) == 0) m->picked = 1;
}

Names Staged() {
  Names names;
  for (CopyFile* f = stagedFiles; f; f = f->next) names.push_back(f->sourceName);
  return names;
}

// Add-printers mode: drivers go to the start directory C:\TARN3.
void AddPrintersDestination() {
  // These are globals that outlive a test, so each copy test sets them anew, after creating its
  // PrinterMachine and before BuildPrinterList uses sourceDir.
  std::strcpy(sourceDir, "A:\\");
  std::strcpy(destPath, "C:\\TARN3");
  destDriveNumber = 0;
  ResetCopyBuffer();
}

TEST(DriverCopy, NothingPickedLeavesEverythingAlone) {
  TempDir disk;
  disk.Write("A.KMX", Kmx({"One", "Two"}));
  PrinterMachine pm(disk);
  AddPrintersDestination();
  BuildPrinterList(sourceDir);
  std::string before = pm.sm.Screen(true);
  CopyPrinterFiles();
  EXPECT_EQ(pm.sm.Screen(true), before);
  EXPECT_EQ(stagedFiles, nullptr);
  EXPECT_NE(printerModels, nullptr) << "the catalogue is released only after copying";
}

// Each driver file once, in the order of its first picked model; then the
// catalogue is gone.
TEST(DriverCopy, EachPickedFileIsStagedOnce) {
  TempDir disk;
  disk.Write("DOT.KMX", Kmx({"Zed 9", "Ant 24", "Mid"}));
  disk.Write("LASER.KMX", Kmx({"Bee Laser"}));
  disk.Write("PLOT.KMX", Kmx({"Cat Plot"}));
  PrinterMachine pm(disk);
  AddPrintersDestination();
  BuildPrinterList(sourceDir);
  Pick("Zed 9");
  Pick("Ant 24");
  Pick("Bee Laser");
  CopyPrinterFiles();
  // DOT.KMX holds two of the three picked models but is staged once; PLOT.KMX holds none and stays
  // out.
  EXPECT_EQ(Staged(), (Names{"A:\\DOT.KMX", "A:\\LASER.KMX"}));
  EXPECT_EQ(printerModels, nullptr);
  EXPECT_EQ(driverFiles, nullptr);
  EXPECT_TRUE(Has(pm.sm.Row(5), " Copying printer files "));

  FlushCopies();
  EXPECT_EQ(pm.hardDisk.Read("TARN3/DOT.KMX"), disk.Read("DOT.KMX"));
  EXPECT_EQ(pm.hardDisk.Read("TARN3/LASER.KMX"), disk.Read("LASER.KMX"));
  EXPECT_FALSE(std::filesystem::exists(pm.hardDisk.path() / "TARN3/PLOT.KMX"));
}

TEST(DriverCopy, LargeDriverIsStagedInPieces) {
  TempDir disk;
  std::string big = Kmx({"Big One"});
  // 7 is odd, so the filler runs through all 256 byte values before repeating, and the copy has to
  // carry zero and control bytes unchanged.
  for (size_t i = big.size(); i < 40000; ++i) big += char(i * 7);
  disk.Write("BIG.KMX", big);
  // The file's 40000 bytes are more than twice the 16384 given here.
  PrinterMachine pm(disk, "PRINTER", 16 * 1024);
  AddPrintersDestination();
  BuildPrinterList(sourceDir);
  Pick("Big One");
  CopyPrinterFiles();
  FlushCopies();
  EXPECT_EQ(pm.hardDisk.Read("TARN3/BIG.KMX"), big);
}

// Releasing the catalogue takes the list view over it along: a script that
// builds the catalogue again gets a list of the new models, not of freed ones.
TEST(DriverCopy, ReleasedCatalogueLeavesNoListBehind) {
  TempDir disk;
  disk.Write("A.KMX", Kmx({"Old One", "Old Two"}));
  PrinterMachine pm(disk);
  AddPrintersDestination();
  BuildPrinterList(sourceDir);
  // The key is queued first because PickPrinter reads it while it runs.
  pm.steps.Key(kKeyEnter);
  ASSERT_TRUE(PickPrinter("Select Printer"));
  CopyPrinterFiles();
  EXPECT_EQ(printerList, nullptr);

  disk.Write("B.KMX", Kmx({"New One"}));
  pm.steps.Key(kKeyEnter);
  BuildPrinterList(sourceDir);
  ASSERT_TRUE(PickPrinter("Select Printer"));
  EXPECT_TRUE(Has(pm.steps.screens.back(), "New One"));
  EXPECT_TRUE(Has(pm.steps.screens.back(), "Old Two"));
  ASSERT_NE(printerModels, nullptr);
  // The new model heads the rebuilt list, so Enter with no movement picks it.
  EXPECT_STREQ(printerModels->modelName, "New One");
  EXPECT_EQ(printerModels->picked, 1);
}

void StartPrompt() {
  ClearArea(&workArea, 7);
  ScrPrintf("%c%p%l", 7, 7, 7);
}

// The prompt's field: a blank, the letter and a colon in attribute 30h from column 39.
TEST(PrinterDisk, EnterAcceptsDriveA) {
  TempDir disk;
  PrinterMachine pm(disk);
  StartPrompt();
  pm.steps.Key(kKeyEnter);
  EXPECT_EQ(GetPrinterDisk(), 'A');
  // A screen is recorded whenever a key is awaited: one key, one screen.
  ASSERT_EQ(pm.steps.screens.size(), 1u);
  EXPECT_EQ(pm.Row(0, 7), "       Place the Printer Disk in drive  A: and press  Enter ,");
  EXPECT_EQ(pm.Row(0, 8), "       or type a different drive letter, and then press  Enter .");
  // Seven blanks and "Place the " put the P of Printer in column 17; in the same row Enter begins
  // in column 54.
  EXPECT_EQ(pm.sm.Attr(17, 7), 0x03) << "Printer Disk";
  for (int col : {39, 40, 41}) EXPECT_EQ(pm.sm.Attr(col, 7), 0x30) << col;
  EXPECT_EQ(pm.sm.Attr(42, 7), 0x07);
  EXPECT_EQ(pm.sm.Attr(54, 7), 0x70) << "Enter";
}

// C: is a hard disk: the field keeps C and the message asks for a floppy;
// other keys change nothing; a lower-case label is the Printer Disk's.
TEST(PrinterDisk, HardDiskIsRefusedUntilAFloppyIsTyped) {
  TempDir disk;
  PrinterMachine pm(disk, "printer");
  StartPrompt();
  auto& s = pm.steps;
  s.Key(KeyFor('c'));
  s.Key(kKeyEnter);
  s.Key(kKeyEnter);  // closes the message
  s.Key(0x3B00);     // F1
  s.Key(KeyFor('a'));
  s.Key(kKeyEnter);
  EXPECT_EQ(GetPrinterDisk(), 'A');
  // Screen n shows the state in which key n was read, counted from 0: 1 is after typing c, 2 has
  // the message, 3 is after Enter closed it, 4 is after F1 and 5 after typing a.
  ASSERT_EQ(s.screens.size(), 6u);
  EXPECT_TRUE(Has(pm.Row(1, 7), "drive  C: and press"));
  EXPECT_TRUE(Has(s.screens[2], "You must specifiy a floppy drive!"));
  EXPECT_TRUE(Has(pm.Row(2, 7), "drive  C: and press"));
  EXPECT_TRUE(Has(pm.Row(3, 7), "drive  C: and press")) << "the message is gone, C stays";
  EXPECT_FALSE(Has(s.screens[3], "floppy drive!"));
}

TEST(PrinterDisk, WrongLabelsAreRefused) {
  // PRINTER1 shows that the whole label is compared, not just its beginning; nullptr stands for a
  // disk without a label.
  const struct {
    const char* name;
    const char* label;
  } cases[] = {{"PRINTER1", "PRINTER1"}, {"no label", nullptr}, {"PROGRAM", "PROGRAM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir disk;
    PrinterMachine pm(disk, c.label);
    StartPrompt();
    pm.steps.Key(kKeyEnter);
    pm.steps.Key(kKeyEnter);
    EXPECT_EQ(pm.sm.Catch([] { GetPrinterDisk(); }), 75) << "the prompt waits again";
    // Two keys but three screens: the prompt, the message, and the prompt again, where the script
    // had no key left and the call ended with 75.
    ASSERT_EQ(pm.steps.screens.size(), 3u);
    EXPECT_TRUE(Has(pm.steps.screens[1], "Incorrect disk!  Place the correct disk in the drive."));
    EXPECT_TRUE(Has(pm.Row(2, 7), "drive  A: and press"));
  }
}

}  // namespace
