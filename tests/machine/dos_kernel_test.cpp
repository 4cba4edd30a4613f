/*
 * Checks the DOS kernel's directory, drive, handle, memory and console calls against in-memory
 * disks, by return value, last error and the tree left on the disk. Each test first puts nodes on
 * the disks, then calls the kernel, which works on the medium now in the drive. When the medium is
 * missing or fails, control passes to the recording INT 24h handler; its answer, 1 for retry or 2
 * for abort, decides whether the call goes on or the program ends. An answer may itself change
 * disks, so the retry meets a new state.
 */
#include "machine/dos/dos_kernel.h"

#include <gtest/gtest.h>

#include "dos_fixture.h"

namespace testing_support {
namespace {

using machine::DosError;
using machine::ProgramExit;

TEST_F(KernelTest, EachDriveKeepsItsOwnCurrentDirectory) {
  disk1->AddDir("INSTALL\\SUB");
  fixed->AddDir("TARN3");
  ASSERT_TRUE(dos().ChangeDir("A:\\INSTALL"));
  ASSERT_TRUE(dos().ChangeDir("c:\\tarn3"));
  EXPECT_EQ(dos().CurrentDrive(), 0) << "3Bh changes no drive";
  ASSERT_TRUE(dos().ChangeDir("SUB"));
  // GetCurrentDir counts drives from 1 and takes 0 as the current one, while SelectDrive and
  // CurrentDrive count from 0. C: is therefore 3 here and 2 below.
  EXPECT_EQ(Cwd(0), "INSTALL\\SUB");
  EXPECT_EQ(Cwd(1), "INSTALL\\SUB");
  EXPECT_EQ(Cwd(3), "TARN3");

  dos().SelectDrive(2);
  EXPECT_EQ(dos().CurrentDrive(), 2);
  EXPECT_EQ(Cwd(0), "TARN3");
  ASSERT_TRUE(dos().ChangeDir(".."));
  EXPECT_EQ(Cwd(3), "");
  EXPECT_EQ(Cwd(1), "INSTALL\\SUB");

  // 16 counts from 0 and 17 below counts from 1, so both mean Q:. An unknown drive leaves the
  // selection as it was.
  dos().SelectDrive(16);  // Q: does not exist
  EXPECT_EQ(dos().CurrentDrive(), 2);
  char buf[64];
  EXPECT_FALSE(dos().GetCurrentDir(17, buf));
  EXPECT_FALSE(dos().ChangeDir("Q:\\"));
  EXPECT_EQ(dos().LastError(), DosError::kInvalidDrive);
}

TEST_F(KernelTest, ChangeDirAcceptsOnlyExistingDirectories) {
  disk1->AddFile("INSTALL\\TAGFILE");
  struct {
    const char* name;
    const char* path;
    bool ok;
  } cases[] = {
      {"directory", "A:\\INSTALL", true},
      {"trailing backslash", "A:\\INSTALL\\", true},
      {"root", "A:\\", true},
      {"a file", "A:\\INSTALL\\TAGFILE", false},
      {"missing", "A:\\NOWHERE", false},
      {"missing parent", "A:\\NO\\WHERE", false},
      {"invalid name", "A:\\IN STALL", false},
      {"a drive alone", "A:", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting each case from the root keeps the directory reached by an earlier case from
    // affecting the next one.
    ASSERT_TRUE(dos().ChangeDir("A:\\"));
    EXPECT_EQ(dos().ChangeDir(c.path), c.ok);
    if (!c.ok) {
      EXPECT_EQ(dos().LastError(), DosError::kPathNotFound);
    }
  }
}

// The loop stops at seven names of 8 characters with six backslashes, 62 in all, because another 9
// would pass 63. With its terminator such a path fits the 64-byte buffer that Cwd hands to the
// kernel.
TEST_F(KernelTest, CurrentDirectoryFitsInSixtyFourBytes) {
  std::string path;
  while (path.size() + 9 <= 63) path += (path.empty() ? "" : "\\") + std::string("ABCDEFGH");
  fixed->AddDir(path + "\\DEEPER");
  ASSERT_TRUE(dos().ChangeDir("C:\\" + path));
  EXPECT_EQ(Cwd(3), path);
  // DEEPER does exist on the disk, so only the length can refuse it: 62 + 1 + 6 = 69 characters.
  // NEWONE would be just as long, and MakeDir must refuse it too.
  EXPECT_FALSE(dos().ChangeDir("C:DEEPER"));
  EXPECT_FALSE(dos().MakeDir("C:NEWONE"));
  EXPECT_EQ(Cwd(3), path);
}

TEST_F(KernelTest, MakeDirMakesOnlyTheLastElement) {
  fixed->AddFile("FILE");
  EXPECT_TRUE(dos().MakeDir("C:\\TARN3"));
  EXPECT_TRUE(dos().MakeDir("C:\\TARN3\\SAMPLES"));
  ASSERT_NE(fixed->Find("TARN3\\SAMPLES"), nullptr);
  EXPECT_FALSE(dos().MakeDir("C:\\A\\B"));
  EXPECT_EQ(dos().LastError(), DosError::kPathNotFound);
  EXPECT_EQ(fixed->Find("A"), nullptr);
  // The fake disk's MakeDir adds a node without looking for one of the same name, so the kernel
  // has to find the existing entry first.
  EXPECT_FALSE(dos().MakeDir("C:\\TARN3"));
  EXPECT_EQ(dos().LastError(), DosError::kAccessDenied);
  EXPECT_FALSE(dos().MakeDir("C:\\FILE"));
  EXPECT_FALSE(dos().MakeDir("C:\\"));
  EXPECT_FALSE(dos().MakeDir("C:\\FILE\\X"));
}

// The current directory belongs to the drive, not to the disk, and is checked again after a change
// of disks. If INSTALL is missing on the new disk the drive drops to the root and stays there,
// even when the first disk comes back.
TEST_F(KernelTest, ANewDiskWithoutTheCurrentDirectoryFallsBackToTheRoot) {
  disk1->AddFile("INSTALL\\TAGFILE", "script");
  disk2->AddFile("TAGFILE", "root of disk 2");
  ASSERT_TRUE(dos().ChangeDir("A:\\INSTALL"));
  EXPECT_EQ(Slurp("TAGFILE"), "script");
  Insert(1);
  EXPECT_EQ(Slurp("TAGFILE"), "root of disk 2");
  EXPECT_EQ(Cwd(1), "");
  Insert(0);
  EXPECT_EQ(Slurp("TAGFILE"), "<fail>") << "the directory was left on the other disk";

  disk2->AddDir("INSTALL");
  ASSERT_TRUE(dos().ChangeDir("A:\\INSTALL"));
  Insert(1);
  EXPECT_EQ(Cwd(1), "INSTALL") << "a disk that has the directory keeps it";
}

TEST_F(KernelTest, StartDirectory) {
  disk1->AddFile("INSTALL\\TAGFILE");
  fixed->AddDir("TARN3");
  EXPECT_FALSE(dos().SetStartDirectory("A:\\NOWHERE"));
  EXPECT_FALSE(dos().SetStartDirectory("A:\\INSTALL\\TAGFILE"));
  EXPECT_FALSE(dos().SetStartDirectory("Q:\\"));
  // Success sets both the current drive and that drive's directory, unlike ChangeDir, which leaves
  // the drive alone.
  EXPECT_TRUE(dos().SetStartDirectory("C:\\TARN3"));
  EXPECT_EQ(dos().CurrentDrive(), 2);
  EXPECT_TRUE(dos().SetStartDirectory("A:\\INSTALL"));
  EXPECT_EQ(dos().CurrentDrive(), 0);
  EXPECT_EQ(Cwd(0), "INSTALL");
  // With the drive empty, the call must simply return false instead of raising a critical error.
  Eject();
  EXPECT_FALSE(dos().SetStartDirectory("A:\\"));
  EXPECT_TRUE(Criticals().calls.empty()) << "start-up asks no handler";
}

TEST_F(KernelTest, EmptyDriveAsksTheHandlerAndRetryFindsTheInsertedDisk) {
  disk2->AddFile("README", "hello");
  Eject();
  Criticals().answer = [&](const CriticalCall& c) -> uint8_t {
    // The call is logged before the answer runs, so the size is already 1 on the first error. That
    // retry finds the drive still empty; the second error inserts disk 2, and the next retry
    // succeeds.
    if (Criticals().calls.size() == 2) Insert(1);
    EXPECT_EQ(c.ah & 0x80, 0) << "a disk error";
    return 1;
  };
  EXPECT_EQ(Slurp("A:\\README"), "hello");
  ASSERT_EQ(Criticals().calls.size(), 2u);
  EXPECT_EQ(Criticals().calls[0].al, 0);
  EXPECT_EQ(Criticals().calls[0].di, 2) << "Drive not ready";
  EXPECT_EQ(Criticals().calls[0].ah & 1, 0) << "a read";
}

TEST_F(KernelTest, AbortEndsTheProgramWithStatusOne) {
  Eject();
  Criticals().answer = [](const CriticalCall&) -> uint8_t { return 2; };
  // A: and the phantom B: share one physical drive, so ejecting A: empties B: as well. The handler
  // still gets the letter the program used, 1 for B:.
  EXPECT_EQ(tm().Catch([&] { dos().Open("B:\\X", 0); }), 1);
  ASSERT_EQ(Criticals().calls.size(), 1u);
  EXPECT_EQ(Criticals().calls[0].al, 1) << "the phantom B: reports its own letter";

  dos().SetCriticalVector(nullptr);
  EXPECT_EQ(tm().Catch([&] { dos().ChangeDir("A:\\"); }), 1) << "no handler: abort";
}

TEST_F(KernelTest, HardErrorsOfTheMediumReachTheHandler) {
  fixed->AddFile("DATA", "abc");
  int h = dos().Open("C:\\DATA", 2);
  ASSERT_GE(h, 0);
  Criticals().answer = [](const CriticalCall&) -> uint8_t { return 1; };

  // Two failures with a retry after each make three attempts. The third returns the 3 bytes the
  // file holds although 8 were asked for.
  fixed->FailHard(machine::Critical::kSectorNotFound, 2);
  uint8_t buf[8];
  EXPECT_EQ(dos().Read(h, buf, 8), 3);
  ASSERT_EQ(Criticals().calls.size(), 2u);
  EXPECT_EQ(Criticals().calls[1].di, 8);
  EXPECT_EQ(Criticals().calls[1].al, 2);

  // Clearing the log makes index 0 below the write error. The handler lifts the protection before
  // it answers retry, so the second attempt goes through.
  Criticals().calls.clear();
  fixed->writeProtected = true;
  Criticals().answer = [&](const CriticalCall&) -> uint8_t {
    fixed->writeProtected = false;
    return 1;
  };
  EXPECT_EQ(dos().Write(h, reinterpret_cast<const uint8_t*>("xy"), 2), 2);
  ASSERT_EQ(Criticals().calls.size(), 1u);
  EXPECT_EQ(Criticals().calls[0].di, 0) << "Write-protected disk";
  EXPECT_EQ(Criticals().calls[0].ah & 1, 1) << "a write";
  // The read left the file position at 3, so the two bytes land behind "abc". A failed attempt
  // must not move the position, or the retry would write elsewhere.
  EXPECT_EQ(fixed->Find("DATA")->data, "abcxy");
}

// The handle is tied to the disk it was opened on. With disk 2 in the drive the read reports not
// ready instead of reading the wrong disk, and after disk 1 returns it resumes at offset 4.
TEST_F(KernelTest, AHandleNeedsItsOwnDiskInTheDrive) {
  disk1->AddFile("BIG", "0123456789");
  int h = dos().Open("A:\\BIG", 0);
  ASSERT_GE(h, 0);
  uint8_t buf[4];
  ASSERT_EQ(dos().Read(h, buf, 4), 4);
  Insert(1);
  Criticals().answer = [&](const CriticalCall&) -> uint8_t {
    Insert(0);
    return 1;
  };
  ASSERT_EQ(dos().Read(h, buf, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "4567");
  ASSERT_EQ(Criticals().calls.size(), 1u);
  EXPECT_EQ(Criticals().calls[0].di, 2);
}

TEST_F(KernelTest, MediaDescriptorAndFreeSpace) {
  struct {
    const char* name;
    int drive;
    uint8_t media;
    uint16_t spc, free, total;
  } cases[] = {
      {"current drive", 0, 0xF0, 1, 2000, 2847},
      {"A:", 1, 0xF0, 1, 2000, 2847},
      {"phantom B:", 2, 0xF0, 1, 2000, 2847},
      {"fixed C: capped to 16 bits", 3, 0xF8, 64, 0xFFFF, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* media = dos().AllocationInfo(c.drive);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(*media, c.media);
    uint16_t free = 0, bps = 0, total = 0;
    // FreeSpace returns the sectors per cluster and fills in free clusters, bytes per sector and
    // total clusters. The counts are 16 bits wide, so the 70000 and 100000 clusters of C: both
    // come back as FFFFh.
    EXPECT_EQ(dos().FreeSpace(c.drive, &free, &bps, &total), c.spc);
    EXPECT_EQ(free, c.free);
    EXPECT_EQ(bps, 512);
    EXPECT_EQ(total, c.total);
  }
  // Drive 4 (D:) has no disk attached and 27 lies past Z:. Both fail through the return value,
  // without a critical error.
  EXPECT_EQ(dos().AllocationInfo(4), nullptr);
  EXPECT_EQ(dos().AllocationInfo(27), nullptr);
  uint16_t f, b, t;
  EXPECT_EQ(dos().FreeSpace(4, &f, &b, &t), 0xFFFF);
  EXPECT_TRUE(Criticals().calls.empty());
}

// 0 means removable, 1 fixed and -1 a failed call. The answer depends on the drive, not on the
// disk in it, so an empty drive raises no critical error.
TEST_F(KernelTest, RemovableMediaQuery) {
  EXPECT_EQ(dos().IoctlRemovable(1), 0);
  EXPECT_EQ(dos().IoctlRemovable(2), 0);
  EXPECT_EQ(dos().IoctlRemovable(3), 1);
  EXPECT_EQ(dos().IoctlRemovable(0), 0) << "the current drive A:";
  EXPECT_EQ(dos().IoctlRemovable(4), -1);
  Eject();
  EXPECT_EQ(dos().IoctlRemovable(1), 0) << "an empty drive is still removable";
  EXPECT_TRUE(Criticals().calls.empty());

  machine::MachineConfig dos2;
  dos2.dosMajor = 2;
  // Build replaces the machine and the three disks and clears the log. Under major version 2 the
  // query fails even for drives that exist.
  Build(dos2);
  EXPECT_EQ(dos().Version(), 2);
  EXPECT_EQ(dos().IoctlRemovable(1), -1);
  EXPECT_EQ(dos().IoctlRemovable(3), -1);
}

TEST_F(KernelTest, OneMemoryBlock) {
  uint16_t largest = 0;
  // Asking for FFFFh paragraphs is meant to fail, since failure reports the largest free block:
  // 512 KB / 16 = 32768 paragraphs. Once that block is taken, even one paragraph is refused and
  // the largest is 0.
  EXPECT_EQ(dos().Allocate(0xFFFF, &largest), 0);
  EXPECT_EQ(largest, 512 * 1024 / 16);
  EXPECT_EQ(dos().LastError(), DosError::kInsufficientMemory);
  EXPECT_EQ(dos().Allocate(largest, &largest), machine::Memory::kBlockSegment);
  EXPECT_EQ(dos().Allocate(1, &largest), 0);
  EXPECT_EQ(largest, 0);

  machine::MachineConfig big;
  // 4 MB would be 262144 paragraphs, more than a 16-bit count can hold, so the block has to be
  // capped.
  big.memory = 4 * 1024 * 1024;
  Build(big);
  dos().Allocate(0xFFFF, &largest);
  EXPECT_EQ(largest, machine::Memory::kMaxBlockBytes / 16) << "no more than conventional memory";
}

// A break handler takes no arguments, so the count has to live outside the test. The test resets
// it before use.
int breaks = 0;
void CountingBreak() { ++breaks; }
void EndingBreak() { machine::Terminate(0); }

TEST_F(KernelTest, ConsoleBeepsAndTakesPendingBreaks) {
  dos().CharOut(0x07);
  dos().DirectOut(0x07);
  dos().CharOut('x');
  EXPECT_EQ(tm().presenter().beeps, 2);

  breaks = 0;
  dos().SetBreakVector(CountingBreak);
  m().keyboard.RaiseBreak();
  dos().DirectOut(0x07);
  EXPECT_EQ(breaks, 0) << "06h does not check for a break";
  // CharOut takes the break left pending by DirectOut and, once the handler returns, still beeps:
  // two beeps from before, one from DirectOut and this one make four.
  dos().CharOut(0x07);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(tm().presenter().beeps, 4);
  m().keyboard.RaiseBreak();
  // Polling for input also takes a pending break, but a break is not a key, so the status stays
  // false.
  EXPECT_FALSE(dos().InputStatus());
  EXPECT_EQ(breaks, 2);
  EXPECT_FALSE(dos().InputStatus());
  EXPECT_EQ(breaks, 2) << "the break is taken once";

  m().keyboard.Type(0x1E61);
  EXPECT_TRUE(dos().InputStatus());

  dos().SetBreakVector(EndingBreak);
  m().keyboard.RaiseBreak();
  // Status 0 comes from Terminate inside the handler, so a break handler may end the program in
  // the middle of an output call.
  EXPECT_EQ(tm().Catch([&] { dos().CharOut(0x07); }), 0);
  EXPECT_EQ(tm().Catch([&] { dos().Exit(4); }), 4);
}

}  // namespace
}  // namespace testing_support
