/*
 * Checks how a request for a disk, by label, as a new disk, as the copy disk or by a file on it,
 * is turned into an index in drive A:'s box. The fixture fills host directories and the
 * configuration; each test then builds its machine from that, so changes to the configuration must
 * come first. Searches go through Find, which gives -1 when nothing fits, and writes go through
 * DOS, because the machine must notice which disk was written last. The final tests announce a
 * request and watch whether the drive changes.
 */
#include "machine/disk_changer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/frontend/status_line.h"
#include "machine/machine.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

// A: holds a box of directory media: two source disks, a disk with files, a
// disk with only a label, one with only a subdirectory, and an empty one.
class DiskChanger : public testing::Test {
 protected:
  // These are indexes into the box, so their order must be that of config.boxA in the constructor.
  enum { kProgram, kPrinter, kFull, kLabelOnly, kSubdirOnly, kBlank, kBoxSize };

  DiskChanger() {
    dir.Write("program/README", "news");
    dir.Write("printer/EPSON.KMX", "driver");
    dir.Write("full/OLD.TXT", "old");
    dir.Sub("labelonly");
    dir.Sub("subdironly/FONTS");
    dir.Sub("blank");
    config.boxA = {Disk("program", "PROGRAM"), Disk("printer", "PRINTER"), Disk("full", ""),
                   Disk("labelonly", "TARN1"), Disk("subdironly", ""),     Disk("blank", "")};
  }

  MediumArg Disk(const std::string& name, const std::string& label) const {
    MediumArg s;
    s.path = dir.str() + "/" + name;
    // An empty label stays unset, which makes the medium unlabelled instead of giving it a blank
    // label.
    if (!label.empty()) s.label = label;
    return s;
  }

  static int Find(Machine& m, DiskWant kind, const std::string& text) {
    return FindWantedMedium(*m.drives.Floppy('A'), m.dos, MakeDiskRequest('A', kind, text, "disk"));
  }

  // Writes a file on the medium at index through DOS, as the write stage does.
  static void WriteThroughDos(Machine& m, int index, const char* name) {
    ASSERT_TRUE(m.drives.Insert('A', index));
    int h = m.dos.Create(name, 0);
    ASSERT_GE(h, 0);
    const uint8_t bytes[] = {'x'};
    ASSERT_EQ(m.dos.Write(h, bytes, 1), 1);
    ASSERT_TRUE(m.dos.Close(h));
  }

  TempDir dir;
  MachineConfig config;
};

// Labels compare as eleven blank-padded characters: "PRINT" differs from "PRINTER" at the sixth,
// while trailing blanks make no difference. An empty request finds nothing, though three disks of
// the box have no label.
TEST_F(DiskChanger, ALabelMatchesAllElevenCharactersWithoutRegardToCase) {
  TestMachine t(config);
  struct Case {
    const char* name;
    const char* label;
    int expected;
  };
  const Case cases[] = {
      {"exact", "PRINTER", kPrinter},
      {"padded as the script has it", "PRINTER    ", kPrinter},
      {"lower case", "printer", kPrinter},
      {"a prefix is another label", "PRINT", -1},
      {"blanks match no unlabelled disk", "", -1},
      {"a label of no disk", "UTILITY", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(t.m(), DiskWant::kLabel, c.label), c.expected);
  }
}

// The search starts with the disk in the drive and goes on through the box. From kProgram it
// passes three disks with files and stops at kLabelOnly, as a label alone does not fill the root;
// from kSubdirOnly it moves on to kBlank, as a subdirectory does.
TEST_F(DiskChanger, ANewDiskIsTheNextWithAnEmptyRootALabelAllowed) {
  TestMachine t(config);
  struct Case {
    const char* name;
    int inDrive;
    int expected;
  };
  const Case cases[] = {
      {"after the source disk", kProgram, kLabelOnly},
      {"the disk in the drive when it is empty", kBlank, kBlank},
      {"a subdirectory is content", kSubdirOnly, kBlank},
      {"from the start again after the last", -1, kLabelOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.m().drives.Floppy('A')->inDrive = c.inDrive;
    EXPECT_EQ(Find(t.m(), DiskWant::kNewDisk, ""), c.expected);
  }
  // Once written, a new disk is new no more.
  WriteThroughDos(t.m(), kLabelOnly, "A:\\README");
  t.m().drives.Insert('A', kProgram);
  // From the source the search now passes kLabelOnly, which holds README, and kSubdirOnly with its
  // FONTS, and ends at kBlank.
  EXPECT_EQ(Find(t.m(), DiskWant::kNewDisk, ""), kBlank);
}

// The text of a copy disk request is the label of the source disk, which must not be offered as
// its own copy even when it was written last.
TEST_F(DiskChanger, TheCopyDiskIsTheDiskWrittenLastButNeverTheSource) {
  TestMachine t(config);
  Machine& m = t.m();
  EXPECT_EQ(Find(m, DiskWant::kCopyDisk, "PROGRAM"), -1) << "nothing written yet";
  WriteThroughDos(m, kLabelOnly, "A:\\ONE");
  WriteThroughDos(m, kBlank, "A:\\TWO");
  m.drives.Insert('A', kProgram);
  EXPECT_EQ(Find(m, DiskWant::kCopyDisk, "PROGRAM"), kBlank);
  // A new label counts as a write; reading does not.
  m.drives.Insert('A', kLabelOnly);
  // An extended FCB: FFh, five reserved bytes, the attribute, drive 1 for A:, then the name padded
  // to eleven characters. With the volume attribute, creating it sets the disk's label.
  const uint8_t fcb[44] = {0xFF, 0,   0,   0,   0,   0,   kAttrVolume, 1,   'T', 'A',
                           'R',  'N', '2', ' ', ' ', ' ', ' ',         ' ', ' '};
  ASSERT_EQ(m.dos.FcbCreate(fcb), 0);
  ASSERT_EQ(m.dos.FcbClose(fcb), 0);
  m.drives.Insert('A', kBlank);
  ASSERT_GE(m.dos.Open("A:\\TWO", 0), 0);
  // Opening TWO for reading has put kBlank in use most recently, but the label made kLabelOnly the
  // last one written.
  EXPECT_EQ(Find(m, DiskWant::kCopyDisk, "PROGRAM"), kLabelOnly);
  // The disk now called TARN2 is refused when it is the source.
  EXPECT_EQ(Find(m, DiskWant::kCopyDisk, "tarn2"), kBlank);
}

TEST_F(DiskChanger, AFileIsLookedForOnTheWrittenDisksFirst) {
  TestMachine t(config);
  Machine& m = t.m();
  struct Case {
    const char* name;
    const char* path;
    int expected;
  };
  // No disk has a TARN3 directory, so the path with ".." is found only if it is reduced as text,
  // without looking the directory up.
  const Case before[] = {
      {"from the root", "A:\\README", kProgram},
      {"without a drive, lower case", "\\readme", kProgram},
      {"through a parent directory", "A:\\TARN3\\..\\README", kProgram},
      {"the root and a name joined", "A:\\\\README", kProgram},
      {"a missing file", "A:\\TARN3\\README", -1},
      {"a directory is no file", "A:\\FONTS", -1},
      {"no valid DOS path", "A:\\READ|ME", -1},
  };
  m.drives.Insert('A', kBlank);
  for (const Case& c : before) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(m, DiskWant::kFile, c.path), c.expected);
  }
  // The new Program Disk holds the README too, and wins over the source.
  WriteThroughDos(m, kSubdirOnly, "A:\\README");
  m.drives.Insert('A', kProgram);
  // The source disk is in the drive and comes first in the box, yet the disk written during this
  // run is preferred.
  EXPECT_EQ(Find(m, DiskWant::kFile, "A:\\README"), kSubdirOnly);
}

TEST_F(DiskChanger, AnAnnouncementNamesTheDiskAndWithAutoDisksInsertsIt) {
  struct Case {
    const char* name;
    bool autoDisks;
    char drive;
    const char* label;
    int expectedInDrive;
  };
  const Case cases[] = {
      {"without auto disks the drive stays", false, 'A', "PRINTER", kProgram},
      {"with auto disks", true, 'A', "PRINTER", kPrinter},
      {"B: reaches A:'s box on one floppy", true, 'B', "PRINTER", kPrinter},
      {"nothing fits: the drive stays", true, 'A', "SAMPLE", kProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.autoDisks = c.autoDisks;
    // A new machine for each case, since the previous one may have changed disks; each begins with
    // the box's first medium, kProgram, in the drive.
    TestMachine t(config);
    AnnounceWantedDisk(t.m(), MakeDiskRequest(c.drive, DiskWant::kLabel, c.label, "Printer Disk"));
    EXPECT_EQ(t.m().drives.Floppy('A')->inDrive, c.expectedInDrive);
    // The text is shown whether or not a fitting disk was found, and names the drive asked for,
    // even where B: is served by A:'s floppy.
    EXPECT_EQ(WantedDiskText(t.m().wantedDisk), std::string("Printer Disk in ") + c.drive + ":");
    EXPECT_EQ(t.m().wantedDisk.kind, DiskWant::kLabel);
    // A request of kind kNone withdraws the announcement: its own text is not shown, and the disk
    // stays in the drive.
    AnnounceWantedDisk(t.m(), MakeDiskRequest(c.drive, DiskWant::kNone, "", "ignored"));
    EXPECT_EQ(WantedDiskText(t.m().wantedDisk), "");
    EXPECT_EQ(t.m().drives.Floppy('A')->inDrive, c.expectedInDrive);
  }
}

TEST_F(DiskChanger, AFixedDriveOrAMissingDriveIsLeftAlone) {
  config.autoDisks = true;
  config.fixed = {{'C', dir.Sub("c")}};
  TestMachine t(config);
  for (char drive : {'C', 'D'}) {
    SCOPED_TRACE(drive);
    AnnounceWantedDisk(t.m(), MakeDiskRequest(drive, DiskWant::kNewDisk, "", "a new disk"));
    // A: does have a new disk to offer, so a request wrongly passed on to it would show here as a
    // change to kLabelOnly.
    EXPECT_EQ(t.m().drives.Floppy('A')->inDrive, kProgram);
  }
}

}  // namespace
}  // namespace machine
