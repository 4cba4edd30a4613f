/*
 * Checks how volume labels, media classes, drive kinds and file sizes are read through DOS. Each
 * test builds a machine from temporary directories that stand for disks, then calls the services
 * on it. Some of those depend on globals that the tests set by hand first, dosMajorVersion and
 * equipment, and SetDestClass leaves its result in destClass and destClassKnown.
 */
#include "dos/disk_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/bios.h"
#include "dos/dos.h"
#include "install/dest_class.h"
#include "install/state.h"
#include "support/test_machine.h"
#include "tui/text.h"

namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

// A null label leaves the medium's label at its default, which stands for a disk without one.
machine::MediumArg Floppy(const std::string& dir, const char* format, const char* label) {
  machine::MediumArg mediumArg;
  mediumArg.path = dir;
  mediumArg.format = format;
  if (label) mediumArg.label = label;
  return mediumArg;
}

TEST(DiskId, LabelFieldsArePaddedOrCut) {
  char field[12];
  // The field has one byte more than a label; the filler in it shows whether PadLabel writes past
  // the eleventh.
  std::memset(field, '#', sizeof field);
  PadLabel(field, "TARN1");
  EXPECT_EQ(std::string(field, 11), "TARN1      ");
  PadLabel(field, "TWELVE_CHARS");
  EXPECT_EQ(std::string(field, 11), "TWELVE_CHAR");
  EXPECT_EQ(field[11], '#') << "no terminator written";
}

TEST(DiskId, LabelsAreReadPaddedReplacedAndDeleted) {
  TempDir a;
  machine::MachineConfig config;
  config.boxA.push_back(Floppy(a.str(), "1.44M", "Program"));
  TestMachine tm(config);
  tm.m().dos.SetStartDirectory("A:\\");
  dosMajorVersion = 3;

  char* label = GetVolumeLabel('a');
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label, "Program    ");
  // GetVolumeLabel keeps the case the disk has, so the comparison has to ignore it.
  EXPECT_TRUE(SameLabel(label, "PROGRAM    "));
  EXPECT_FALSE(SameLabel(label, "PROGRAM1   "));

  // SetVolumeLabel and DeleteVolumeLabel take no drive: they work on the current one, which the
  // start directory made A:. Drive 0 in GetVolumeLabel means the same.
  SetVolumeLabel("TARN1");
  EXPECT_STREQ(GetVolumeLabel(0), "TARN1      ");
  SetVolumeLabel("ABCDEFGHIJKLMN");
  EXPECT_STREQ(GetVolumeLabel('A'), "ABCDEFGHIJK") << "only the first 11 characters are written";
  EXPECT_EQ(DeleteVolumeLabel(), 0);
  EXPECT_EQ(GetVolumeLabel('A'), nullptr);
  EXPECT_EQ(DeleteVolumeLabel(), 0) << "nothing to delete is no failure";
}

TEST(DiskId, MediaClassOfEachFormat) {
  struct Case {
    const char* format;
    uint8_t mediaClass;
    int16_t destClass;
  };
  // Several media bytes share a class: 720K answers 35h and 1.2M F9h, yet both are class 2. The
  // fixed disk below lands in class 3 with 1.44M.
  const Case cases[] = {
      {"1.44M", 0xF0, 3}, {"1.2M", 0xF9, 2}, {"720K", 0x35, 2},
      {"360K", 0xFD, 1},  {"160K", 0xFE, 1}, {"320K", 0xFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir a;
    machine::MachineConfig config;
    config.boxA.push_back(Floppy(a.str(), c.format, nullptr));
    TestMachine tm(config);
    EXPECT_EQ(GetMediaClass('A'), c.mediaClass);
    SetDestClass('A');
    EXPECT_EQ(destClass, c.destClass);
    EXPECT_EQ(destClassKnown, 1);
  }
  TempDir fixed;
  machine::MachineConfig config;
  config.fixed.push_back({'C', fixed.str()});
  TestMachine tm(config);
  EXPECT_EQ(GetMediaClass('C'), 0xF8);
  SetDestClass('C');
  EXPECT_EQ(destClass, 3);
}

TEST(DiskId, FloppyDrivesUnderDos2And3) {
  TempDir fixed;
  machine::MachineConfig config;
  config.floppies = 2;
  config.fixed.push_back({'C', fixed.str()});
  TestMachine tm(config);
  // Bits 6 and 7 of the BIOS equipment word hold the number of floppy drives less one. Added to
  // 'A' they give the last floppy's letter, kept in the high byte: two drives give 1 + 'A' = 'B'.
  equipment = uint16_t(((BiosEquipment() >> 6 & 3) + 'A') << 8);
  EXPECT_EQ(equipment >> 8, 'B');
  for (int dos : {2, 3}) {
    SCOPED_TRACE(dos);
    dosMajorVersion = uint8_t(dos);
    EXPECT_EQ(IsFloppyDrive('A'), 1);
    EXPECT_EQ(IsFloppyDrive('B'), 1);
    EXPECT_EQ(IsFloppyDrive('C'), 0);
  }
  EXPECT_EQ(HardDiskCount(), 1);
}

TEST(DiskId, BIsAFloppyEvenOnAOneFloppyMachine) {
  machine::MachineConfig config;
  TestMachine tm(config);
  // With one floppy drive the letter computed is 'A', so IsFloppyDrive cannot rely on it alone:
  // DOS lets a single drive answer as B: too.
  equipment = uint16_t(((BiosEquipment() >> 6 & 3) + 'A') << 8);
  EXPECT_EQ(equipment >> 8, 'A');
  dosMajorVersion = 2;
  EXPECT_EQ(IsFloppyDrive('B'), 1);
  EXPECT_EQ(IsFloppyDrive('C'), 0);
  EXPECT_EQ(HardDiskCount(), 0);
}

TEST(DiskId, FileTestsAndSizes) {
  TempDir c;
  c.Write("DATA.BIN", std::string(1000, 'x'));
  c.Write("EMPTY", "");
  machine::MachineConfig config;
  config.fixed.push_back({'C', c.str()});
  TestMachine tm(config);
  tm.m().dos.SetStartDirectory("C:\\");
  EXPECT_EQ(FileExists("data.bin"), 1);
  EXPECT_EQ(FileExists("MISSING"), 0);
  EXPECT_EQ(FileSizeByName("DATA.BIN"), 1000);
  EXPECT_EQ(FileSizeByName("EMPTY"), 0);
  // A missing file and an empty one both give 0; FileExists is what tells them apart.
  EXPECT_EQ(FileSizeByName("MISSING"), 0);
  int h = DosOpen("DATA.BIN", 0);
  ASSERT_GE(h, 0);
  SeekFile(h, 123, 0);
  EXPECT_EQ(FileSize(h), 1000);
  // A seek of 0 from the current position moves nothing and returns where the handle stands.
  EXPECT_EQ(SeekFile(h, 0, 1), 123) << "FileSize leaves the position where it was";
  DosClose(h);
}

}  // namespace
