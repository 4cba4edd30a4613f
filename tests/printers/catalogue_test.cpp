/*
 * Builds the printer catalogue from driver files written to a temporary directory that serves as
 * drive C:, then reads the global lists printerModels and driverFiles. BuildPrinterList takes its
 * records from the emulated heap, so each test creates a ScreenMachine first. The tests cover sort
 * order, registration of files, malformed input, release by FreePrinterList and the message for
 * each allocation that can fail.
 */
#include "printers/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/heap.h"
#include "install/state.h"
#include "printers/kmx_fixture.h"
#include "support/screen_machine.h"

namespace {

using printers_test::DriverNames;
using printers_test::Kmx;
using printers_test::KmxEntry;
using printers_test::KmxHeader;
using printers_test::ModelNames;
using testing_support::ScreenMachine;
using testing_support::TempDir;
using Names = std::vector<std::string>;

// The heap size is a parameter so that the out-of-memory test can ask for a small one.
machine::MachineConfig FixedDisk(const TempDir& dir, size_t heap = 48 * 1024) {
  machine::MachineConfig config;
  config.fixed.push_back({'C', dir.str()});
  config.heap = heap;
  return config;
}

TEST(Catalogue, ModelsSortWithLettersFoldedAndNewestFirst) {
  TempDir disk;
  // The order shows folding to lower case and unsigned bytes: "[" (5B) comes before "a" (61), "_"
  // (5F) puts HP_Laser before HPA, and 82h sorts after "z". Folding to upper case would put "["
  // and "_" after the letters.
  disk.Write("A.KMX", Kmx({"HPA", "HP_Laser", "Epson fx", "Zeta", "\x82mile", "EPSON FX", "alpha",
                           "Alpha 2", "[Bracket"}));
  ScreenMachine sm(FixedDisk(disk));
  BuildPrinterList("C:\\");

  EXPECT_EQ(ModelNames(), (Names{"[Bracket", "alpha", "Alpha 2", "EPSON FX", "Epson fx", "HP_Laser",
                                 "HPA", "Zeta", "\x82mile"}));
  ASSERT_NE(printerModels, nullptr);
  // Indexes count places in the file, not in the sorted list: "[Bracket" is the ninth name
  // written, hence 8, yet it heads the list.
  EXPECT_EQ(printerModels->modelIndex, 8);
  EXPECT_EQ(printerModels->next->next->next->modelIndex, 5) << "EPSON FX, added after Epson fx";
  for (PrinterModel* m = printerModels; m; m = m->next) {
    EXPECT_EQ(m->picked, 0);
    // With one driver file, the head of driverFiles is the record that every model must point to.
    EXPECT_EQ(m->driverFile, driverFiles);
  }
}

TEST(Catalogue, LaterFilesStandFirstAmongEqualNames) {
  TempDir disk;
  disk.Write("DRV/A.KMX", Kmx({"Same", "Other"}));
  // Larger than 64K: the record keeps the low 16 bits of the size.
  std::string big = KmxHeader() + KmxEntry("same", -2) + '\0';
  big.resize(70000, 'x');
  disk.Write("DRV/B.KMX", big);
  // The contents are those of a valid driver, so only the file's name can keep it out of the
  // catalogue.
  disk.Write("DRV/NOTES.TXT", Kmx({"Not a driver"}));

  // The directory is accepted with and without its closing backslash.
  for (const char* dir : {"C:\\DRV", "C:\\DRV\\"}) {
    SCOPED_TRACE(dir);
    ScreenMachine sm(FixedDisk(disk), true);
    BuildPrinterList(dir);

    EXPECT_EQ(ModelNames(), (Names{"Other", "same", "Same"}));
    EXPECT_EQ(DriverNames(), (Names{"B.KMX", "A.KMX"})) << "most recently registered first";
    // Stops here if a file is missing, because the lines below follow the list pointers.
    ASSERT_EQ(DriverNames().size(), 2u);
    // 70000 - 65536 = 4464 is what remains of the size.
    EXPECT_EQ(driverFiles->size, 70000 & 0xFFFF);
    EXPECT_EQ(driverFiles->copied, 0);
    EXPECT_EQ(printerModels->next->modelIndex, -2) << "the index byte is signed";
    EXPECT_EQ(printerModels->next->driverFile, driverFiles);

    EXPECT_EQ(sm.Trimmed(7), "       Reading: B.KMX") << "each file overwrites the same line";
    EXPECT_EQ(sm.Attr(7, 7), 0x0F);
  }
}

TEST(Catalogue, MalformedFilesAreReadSafely) {
  // A length byte normally counts the closing zero, so "Next" has 5. Here 4 covers just the
  // letters of ABCD; the name is still taken whole, and the next entry is found after the index
  // byte.
  std::string noZero = KmxHeader() + char(4) + "ABCD" + char(1) + KmxEntry("Next") + '\0';
  // The length byte is 51, but a name is kept to 39 characters. "Next" is still found, so the
  // reader moves on by the length in the file, not by the shortened name.
  std::string long50 = KmxHeader() + KmxEntry(std::string(50, 'L')) + KmxEntry("Next") + '\0';
  std::string full40 = KmxHeader() + char(40) + std::string(40, 'M') + char(0) + '\0';
  // The count of 8 takes in the literal's own closing zero, so the field is "Ab", a zero, "junk"
  // and a zero.
  std::string textAfterZero = KmxHeader() + char(8) + std::string("Ab\0junk", 8) + char(0) + '\0';
  // Registration and models are checked apart: a file of at least 183 bytes with the right
  // signature is registered even if its list gives no model. A damaged entry ends the list, but
  // the entries before it stay.
  struct Case {
    const char* name;
    std::string bytes;
    bool registered;
    Names models;
  } cases[] = {
      {"183 bytes with the signature", KmxHeader(), true, {}},
      {"182 bytes", KmxHeader().substr(0, 182), false, {}},
      {"an empty file", "", false, {}},
      {"signature in lower case", KmxHeader("kmx.0000") + KmxEntry("Hidden") + '\0', false, {}},
      {"list starting with its zero length",
       KmxHeader() + '\0' + KmxEntry("Hidden") + '\0',
       true,
       {}},
      {"list offset past the end", KmxHeader("KMX.0000", 0x7000) + KmxEntry("Hidden"), true, {}},
      {"list without its zero length",
       KmxHeader() + KmxEntry("One") + KmxEntry("Two"),
       true,
       {"One", "Two"}},
      {"length byte running past the end",
       KmxHeader() + KmxEntry("First") + char(20) + "Cut",
       true,
       {"First"}},
      {"index byte missing at the end",
       KmxHeader() + KmxEntry("First") + char(5) + "Last" + '\0',
       true,
       {"First"}},
      {"name without its zero byte", noZero, true, {"ABCD", "Next"}},
      {"name of 50 characters", long50, true, {std::string(39, 'L'), "Next"}},
      {"40-byte field without a zero", full40, true, {std::string(39, 'M')}},
      {"text after the zero byte", textAfterZero, true, {"Ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir disk;
    disk.Write("X.KMX", c.bytes);
    ScreenMachine sm(FixedDisk(disk));
    BuildPrinterList("C:");
    EXPECT_EQ(DriverNames(), c.registered ? Names{"X.KMX"} : Names{});
    EXPECT_EQ(ModelNames(), c.models);
  }
}

TEST(Catalogue, FreeingReturnsEveryRecordAndName) {
  TempDir disk;
  disk.Write("A.KMX", Kmx({"One", "Two", "Three"}));
  disk.Write("B.KMX", Kmx({"Four"}));
  ScreenMachine sm(FixedDisk(disk));
  size_t before = HeapAvailable();
  BuildPrinterList("C:\\");
  EXPECT_LT(HeapAvailable(), before);
  FreePrinterList();
  EXPECT_EQ(printerModels, nullptr);
  EXPECT_EQ(driverFiles, nullptr);
  // Equal to the figure before the build, so neither a record nor a name is still allocated.
  EXPECT_EQ(HeapAvailable(), before);
}

// With the heap nearly full, each allocation in turn is the one that fails.
TEST(Catalogue, OutOfMemoryNamesTheFailedAllocation) {
  TempDir disk;
  disk.Write("A.KMX", Kmx({"M"}));
  std::vector<std::string> tags;
  bool completed = false;
  // Each pass leaves 8 bytes more than the last on a new machine's heap, so the build gets a
  // little further before it fails. A much larger step could jump over a small allocation and lose
  // its tag.
  for (size_t spare = 0; spare <= 256 && !completed; spare += 8) {
    ScreenMachine sm(FixedDisk(disk, 4096));
    ASSERT_NE(HeapAlloc(HeapAvailable() - spare), nullptr);
    int status = sm.Catch([] { BuildPrinterList("C:\\"); });
    // -1 means that BuildPrinterList returned normally; a failed allocation ends it with exit
    // status 2 instead.
    if (status == -1) {
      completed = true;
      break;
    }
    EXPECT_EQ(status, 2);
    std::string screen = sm.Screen();
    // The failure message names the allocation in parentheses, so the last "(" on the screen
    // starts the tag.
    size_t open = screen.rfind("(");
    size_t close = screen.find(")", open);
    ASSERT_NE(open, std::string::npos);
    std::string tag = screen.substr(open + 1, close - open - 1);
    // Several heap sizes in a row can fail at the same allocation, so a tag is noted just when it
    // changes. The result is the order of the allocations: file record, file name, model record,
    // model name.
    if (tags.empty() || tags.back() != tag) tags.push_back(tag);
  }
  EXPECT_TRUE(completed);
  EXPECT_EQ(tags, (Names{"AddKmx.kmx", "AddKmx.fileName", "AddModel.model", "AddModel.modelName"}));
}

}  // namespace
