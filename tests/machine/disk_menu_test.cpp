/*
 * Exercises the disk menu's functions directly on a machine's drive table, without a screen. The
 * menu is a list of items made from a drive's box, and applying an item inserts a medium, creates
 * an image or ejects. Cycling and inserting by path change the same table, so the checks look
 * mostly at two things: the index in the drive and the size of the box. A failed action must leave
 * both as they were.
 */
#include "machine/frontend/disk_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "machine/media/fat_layout.h"
#include "machine/media/floppy_format.h"
#include "support/image_files.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

// A box of two directory media, the first labelled and without a format, the second unlabelled and
// of 360K, so a test can tell whose format a new disk takes.
class DiskMenu : public testing::Test {
 protected:
  void SetUp() override {
    MediumArg one, two;
    one.path = dir.Sub("box/one");
    one.label = "PROGRAM";
    two.path = dir.Sub("box/two");
    two.format = "360K";
    config.boxA = {one, two};
  }
  TempDir dir;
  MachineConfig config;
};

TEST_F(DiskMenu, OffersTheBoxANewDiskAndEject) {
  TestMachine t(config);
  std::vector<DiskMenuItem> items = DiskMenuItems(t.m().drives, 'A');
  // One item for each of the two media, then the new disk and the eject.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "1 one [PROGRAM]");
  EXPECT_TRUE(items[0].current);
  EXPECT_EQ(items[1].text, "2 two");
  EXPECT_FALSE(items[1].current);
  EXPECT_EQ(items[2].kind, DiskMenuItem::Kind::kNewDisk);
  EXPECT_EQ(items[3].kind, DiskMenuItem::Kind::kEject);
  // On a one-floppy machine B: is A:'s phantom: the same box.
  EXPECT_EQ(DiskMenuItems(t.m().drives, 'B').size(), 4u);
  EXPECT_TRUE(DiskMenuItems(t.m().drives, 'C').empty());
}

TEST_F(DiskMenu, ChangesAndEjectsTheMedium) {
  TestMachine t(config);
  DriveTable& drives = t.m().drives;
  std::vector<DiskMenuItem> items = DiskMenuItems(drives, 'A');
  std::string error;
  ASSERT_TRUE(ApplyDiskMenuItem(drives, 'A', items[1], &error)) << error;
  EXPECT_EQ(drives.Floppy('A')->inDrive, 1);
  // The items were listed before the change and still apply: inserting a medium neither reorders
  // nor resizes the box.
  ASSERT_TRUE(ApplyDiskMenuItem(drives, 'A', items[3], &error)) << error;
  EXPECT_EQ(drives.MediumIn('A'), nullptr);
}

TEST_F(DiskMenu, ANewDiskIsAFreshImageBesideTheBox) {
  TestMachine t(config);
  DriveTable& drives = t.m().drives;
  // This file is not in the box, only on the host, and its name must still be skipped and its
  // contents kept.
  dir.Write("box/newdisk1.img", "taken");
  std::string error;
  ASSERT_TRUE(ApplyDiskMenuItem(drives, 'A', DiskMenuItems(drives, 'A')[2], &error)) << error;
  const FloppyDrive* f = drives.Floppy('A');
  ASSERT_EQ(f->box.size(), 3u);
  // The new medium is appended as the third and goes into the drive at once.
  EXPECT_EQ(f->inDrive, 2);
  EXPECT_EQ(f->box[2].mediumArg.path, dir.str() + "/box/newdisk2.img");
  EXPECT_EQ(dir.Read("box/newdisk1.img"), "taken");
  // The format of the box's first medium.
  EXPECT_EQ(std::filesystem::file_size(f->box[2].mediumArg.path), 2880u * 512);
}

TEST_F(DiskMenu, ANewDiskHasTheFormatChosen) {
  // A directory medium named with a trailing slash: the image goes beside it.
  config.boxA[0].path += "/";
  TestMachine t(config);
  DriveTable& drives = t.m().drives;
  EXPECT_EQ(NewDiskFormat(drives, 'A'), "1.44M");
  DiskMenuItem item = DiskMenuItems(drives, 'A')[2];
  // The menu item carries the choice; left alone, the format would be the 1.44M proposed above.
  item.format = "360K";
  std::string error;
  ASSERT_TRUE(ApplyDiskMenuItem(drives, 'A', item, &error)) << error;
  const FloppyDrive* f = drives.Floppy('A');
  ASSERT_EQ(f->box.size(), 3u);
  EXPECT_EQ(f->box[2].mediumArg.path, dir.str() + "/box/newdisk1.img");
  EXPECT_EQ(std::filesystem::file_size(f->box[2].mediumArg.path), 720u * 512);
  DiskGeometry g;
  ASSERT_TRUE(f->box[2].medium->Geometry(&g).ok());
  // FDh is the media byte of a 360K disk, so the image was really formatted as one and not merely
  // given its length of 720 sectors.
  EXPECT_EQ(g.mediaDescriptor, 0xFD);

  item.format = "999K";
  EXPECT_FALSE(ApplyDiskMenuItem(drives, 'A', item, &error));
  EXPECT_EQ(f->box.size(), 3u);
}

TEST_F(DiskMenu, CyclingGivesEveryDriveWithSeveralMediaTheNext) {
  MediumArg only;
  only.path = dir.Sub("b/only");
  config.boxB = {only};
  config.driveB = true;
  // With a second floppy B: has a box of its own; on a one-floppy machine it would be A: under
  // another name.
  config.floppies = 2;
  TestMachine t(config);
  DriveTable& drives = t.m().drives;
  CycleMedia(drives);
  EXPECT_EQ(drives.Floppy('A')->inDrive, 1);
  EXPECT_EQ(drives.Floppy('B')->inDrive, 0) << "a box of one stays";
  CycleMedia(drives);
  EXPECT_EQ(drives.Floppy('A')->inDrive, 0) << "after the last, the first";
  drives.Eject('A');
  CycleMedia(drives);
  EXPECT_EQ(drives.Floppy('A')->inDrive, 0) << "an empty drive gets the first";
}

TEST_F(DiskMenu, InsertsAMediumFromAnyPathOrSaysWhyNot) {
  dir.Sub("elsewhere/extra");
  dir.Write("elsewhere/notes.txt", "not a disk");
  // Opening a FIFO to read blocks until something writes to it, so the test would hang if the path
  // were opened before its type was checked.
  ASSERT_EQ(mkfifo((dir.str() + "/elsewhere/pipe").c_str(), 0600), 0);
  std::vector<uint8_t> image = FormatImage(*FindFloppyFormat("360K"), 0x12345678);
  dir.Write("elsewhere/set.zip",
            testing_support::ZipOf({{"README", "two disks"},
                                    {"DISK 1.IMG", std::string(image.begin(), image.end())}}));
  struct Case {
    const char* name;
    std::string path;
    const char* error;  // a part of the message; null when it goes in
    int inDrive;
    size_t boxSize;
  };
  // The cases run in order on one machine, and each row gives the state after it. The directory
  // joins as index 2, the box's own medium brings back 0, the failures after it leave 0 and 3
  // unchanged, and the archive member joins as index 3 of 4.
  const Case cases[] = {
      {"a directory", dir.str() + "/elsewhere/extra", nullptr, 2, 3},
      {"the same again: no second copy", dir.str() + "/elsewhere/extra", nullptr, 2, 3},
      {"a medium of the box", dir.str() + "/box/one", nullptr, 0, 3},
      {"missing", dir.str() + "/elsewhere/none", "none: no such file or directory", 0, 3},
      {"a FIFO, never opened", dir.str() + "/elsewhere/pipe", "not an image file or a directory", 0,
       3},
      {"a file that is no image", dir.str() + "/elsewhere/notes.txt", "notes.txt", 0, 3},
      {"nothing typed", "", "give the path", 0, 3},
      {"a member of an archive", dir.str() + "/elsewhere/set.zip:DISK 1.IMG", nullptr, 3, 4},
      {"a member it does not have", dir.str() + "/elsewhere/set.zip:DISK 2.IMG", "DISK 2.IMG", 3,
       4},
  };
  TestMachine t(config);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    bool ok = InsertPathMedium(t.m().drives, 'A', c.path, &error);
    EXPECT_EQ(ok, c.error == nullptr) << error;
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(t.m().drives.Floppy('A')->inDrive, c.inDrive);
    EXPECT_EQ(t.m().drives.Floppy('A')->box.size(), c.boxSize);
  }
  setenv("HOME", (dir.str() + "/elsewhere").c_str(), 1);
  std::string error;
  EXPECT_TRUE(InsertPathMedium(t.m().drives, 'A', "~/extra", &error)) << error;
  // "~" stands for HOME, so this is the directory inserted by the first case: it is found again at
  // index 2 and not added.
  EXPECT_EQ(t.m().drives.Floppy('A')->inDrive, 2);
}

}  // namespace
}  // namespace machine
