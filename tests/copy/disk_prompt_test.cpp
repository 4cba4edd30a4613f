#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "copy/copy_rig.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/state.h"
#include "support/test_data.h"

namespace {

using copy_test::CopyRig;

using copy_test::DiskSwapper;
using copy_test::kSourceStamp;
using copy_test::Pattern;
using copy_test::StampOf;
using testing_support::TempDir;

using testing_support::Has;

// Source and copy disks share drive A:: every piece read asks for the source
// disk, and every flush asks for the copy disk back.
TEST(DiskPrompts, SourceAndCopyDisksTakeTurnsInOneDrive) {
  TempDir copyDisk, programDisk;
  const size_t size = 2 * (16 * 1024 - 14) + 100;
  programDisk.Write("BIG.DAT", Pattern(size, 5));
  copy_test::StampHostFile(programDisk.path() / "BIG.DAT");
  CopyRig rig(16 * 1024);
  rig.Floppy(copyDisk, "1.44M", nullptr);
  rig.Floppy(programDisk, "1.44M", "PROGRAM");
  rig.Start();
  sameDrive = 1;
  std::strcpy(sourceDir, "A:\\");
  std::strcpy(destPath, "A:\\");
  destDrive = 'A';
  destDriveNumber = 1;
  destIsFloppy = 1;
  DiskSwapper& swapper = rig.Swapper();
  swapper.swaps = {1, 0, 1, 0, 1, 0};

  CopyWholeFile("A:\\BIG.DAT", 0);
  FlushCopies();

  ASSERT_EQ(swapper.prompts.size(), 6u);
  for (size_t i = 0; i < swapper.prompts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Has(swapper.prompts[i], i % 2 == 0 ? "Place the Program Disk in drive A:"
                                                   : "Put the previous copy disk in drive A:"))
        << swapper.prompts[i];
  }
  EXPECT_EQ(copyDisk.Read("BIG.DAT"), Pattern(size, 5));
  EXPECT_EQ(StampOf("A:\\BIG.DAT"), kSourceStamp);
  EXPECT_EQ(GetVolumeLabel('A'), nullptr) << "the copy disk is not labelled";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(programDisk.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing is written to the source disk";

  // Nothing staged: no disk is asked for.
  FlushCopies();
  EXPECT_EQ(swapper.prompts.size(), 6u);
}

TEST(DiskPrompts, SourceDiskAlreadyInTheDriveIsNotAskedFor) {
  TempDir programDisk;
  programDisk.Write("A.TXT", "a");
  CopyRig rig;
  rig.Floppy(programDisk, "1.44M", "program");
  rig.Start();
  std::strcpy(sourceDir, "A:\\");
  // The longest disk name still makes a whole prompt in its 82 bytes.
  std::memset(sourcePrompt, 'x', 59);
  sourcePrompt[59] = '\0';
  DiskSwapper& swapper = rig.Swapper();
  for (int16_t same : {1, 0}) {
    SCOPED_TRACE(same);
    sameDrive = same;
    EXPECT_EQ(StageFile("A:\\A.TXT", 0), 1);
    FlushCopies();
    EXPECT_EQ(rig.dest.Read("TARN3/A.TXT"), "a");
  }
  EXPECT_TRUE(swapper.prompts.empty());
}

// The longest disk name is cut in the request so that its box keeps to the
// screen and still names the drive.
TEST(DiskPrompts, LongDiskNameIsCutToFitTheBox) {
  TempDir copyDisk, programDisk;
  CopyRig rig;
  rig.Floppy(copyDisk, "1.44M", nullptr);
  rig.Floppy(programDisk, "1.44M", "PROGRAM");
  rig.Start();
  std::strcpy(sourceDir, "A:\\");
  std::memset(sourcePrompt, 'x', 59);
  sourcePrompt[59] = '\0';
  DiskSwapper& swapper = rig.Swapper();
  swapper.swaps = {1};
  CheckSourceDisk();
  ASSERT_EQ(swapper.prompts.size(), 1u);
  const std::string request = "Place the " + std::string(50, 'x') + " in drive A:";
  EXPECT_EQ(swapper.prompts[0].substr(81 + 4, request.size() + 1), request + " ")
      << swapper.prompts[0];
  EXPECT_EQ(std::string(sourcePrompt), std::string(59, 'x')) << "the name itself is kept";
}

// A change of subdirectory right after a source disk came in writes nothing
// on a shared drive: the source disk stays in, and no directory is made on it.
// The next write asks for the copy disk and makes the directory there.
TEST(DiskPrompts, SubdirectoryIsNeverMadeOnTheSourceDisk) {
  TempDir copyDisk, sampleDisk;
  sampleDisk.Write("ONE.TCH", "one");
  CopyRig rig;
  rig.Floppy(copyDisk, "1.44M", "TARN1");
  rig.Floppy(sampleDisk, "1.44M", "SAMPLE");
  rig.Start();
  rig.tm().m().drives.Insert('A', 1);
  sameDrive = 1;
  std::strcpy(sourceDir, "A:\\");
  std::strcpy(destPath, "A:\\");
  std::strcpy(sourceVolume, "SAMPLE     ");
  std::strcpy(sourcePrompt, "Sample Disk");
  destDrive = 'A';
  destDriveNumber = 1;
  destIsFloppy = 1;
  DiskSwapper& swapper = rig.Swapper();
  swapper.swaps = {0};

  std::strcpy(currentSubdir, "SAMPLES");
  FlushCopies();
  EXPECT_TRUE(swapper.prompts.empty());
  EXPECT_FALSE(std::filesystem::exists(sampleDisk.path() / "SAMPLES"));

  EXPECT_EQ(StageFile("A:\\ONE.TCH", 0), 1);
  FlushCopies();
  ASSERT_EQ(swapper.prompts.size(), 1u);
  EXPECT_TRUE(Has(swapper.prompts[0], "Put the previous copy disk in drive A:"));
  EXPECT_EQ(copyDisk.Read("SAMPLES/ONE.TCH"), "one");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sampleDisk.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing is written to the source disk";
}

// New destination disks: a disk whose root holds a file or a subdirectory is
// refused; one with only a label is new. Each new disk gets the next label,
// and the class is taken from the first one only.
TEST(DiskPrompts, NewDisksAreCheckedClassifiedAndLabelled) {
  TempDir used, withDir, fresh720, fresh360, fresh144;
  used.Write("README", "x");
  withDir.Sub("SUBDIR");
  CopyRig rig;
  rig.Floppy(used, "1.44M", nullptr);
  rig.Floppy(withDir, "1.44M", nullptr);
  rig.Floppy(fresh720, "720K", "OLD");
  rig.Floppy(fresh360, "360K", nullptr);
  rig.Floppy(fresh144, "1.44M", nullptr);
  rig.Source("ONE.TXT", "one");
  rig.Source("TWO.TXT", "two");
  rig.Start();
  std::strcpy(destPath, "A:\\");
  destDrive = 'A';
  destDriveNumber = 1;
  destIsFloppy = 1;
  destClassKnown = 0;
  destClass = 0;
  DiskSwapper& swapper = rig.Swapper();
  swapper.swaps = {1, 2, 3, 4};

  newDiskPending = 1;
  EXPECT_EQ(StageFile("D:\\ONE.TXT", 0), 1);
  FlushCopies();
  EXPECT_EQ(swapper.prompts.size(), 2u);
  EXPECT_EQ(destClassKnown, 1);
  EXPECT_EQ(destClass, 2);
  EXPECT_EQ(newDiskPending, 0);

  newDiskPending = 1;
  EXPECT_EQ(StageFile("D:\\TWO.TXT", 0), 1);
  FlushCopies();
  EXPECT_EQ(destClass, 2) << "a later disk does not change the class";

  // Nothing staged: the new disk is still asked for and labelled.
  newDiskPending = 1;
  FlushCopies();

  ASSERT_EQ(swapper.prompts.size(), 4u);
  for (const std::string& p : swapper.prompts)
    EXPECT_TRUE(Has(p, "Put a new, formatted disk in drive A:")) << p;
  EXPECT_EQ(fresh720.Read("ONE.TXT"), "one");
  EXPECT_EQ(fresh360.Read("TWO.TXT"), "two");
  EXPECT_STREQ(copyDiskLabel, "TARN3");
  const char* labels[] = {nullptr, nullptr, "TARN1      ", "TARN2      ", "TARN3      "};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    rig.tm().m().drives.Insert('A', i);
    const char* label = GetVolumeLabel('A');
    if (labels[i])
      EXPECT_STREQ(label, labels[i]);
    else
      EXPECT_EQ(label, nullptr);
  }
  EXPECT_EQ(DosGetDrive(), 3) << "the current drive is restored";
}

}  // namespace
