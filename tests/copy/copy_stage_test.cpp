/*
 * Drives both halves of the copy engine on a test machine: StageFile reads source bytes into the
 * copy buffer, and FlushCopies writes them to the destination. StageFile returns 1 once the file
 * is wholly read and 0 when the buffer filled first; a null path after a flush goes on with the
 * waiting file. Staged records hang on stagedFiles, lastStaged is the newest, and both are null
 * once every file is finished. Tests add their source files, call Start, and only then change
 * installation globals, because building the machine sets them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "copy/copy_buffer.h"
#include "copy/copy_rig.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/dos.h"
#include "dos/heap.h"
#include "install/state.h"
#include "machine/media/dir_file.h"

namespace {

using copy_test::CopyRig;

using copy_test::kSourceStamp;
using copy_test::Pattern;
using copy_test::StampOf;

constexpr size_t kSmallBuffer = 16 * 1024;
// What CopyFreeBytes reports for an empty buffer of this size: 16384 - 14 = 16370 bytes.
constexpr uint32_t kSmallFree = kSmallBuffer - 14;

std::string Blank(size_t n) { return std::string(n, ' '); }

TEST(CopyStage, FilesOfOneBufferKeepContentsAndDates) {
  struct File {
    const char* path;
    const char* destName;
    size_t size;
  };
  // 0 bytes, one byte, one whole transfer, and one that crosses two 64 KB segments.
  const File files[] = {
      {"D:\\EMPTY.DAT", "EMPTY.DAT", 0},
      {"D:\\SUB\\ONE.TXT", "ONE.TXT", 1},
      {"D:\\PIECE.BIN", "PIECE.BIN", 65000},
      {"LARGE.BIN", "LARGE.BIN", 140000},
  };
  CopyRig rig;
  for (size_t i = 0; i < std::size(files); ++i) {
    // Turns the DOS path into one below the host directory of D:, so "D:\SUB\ONE.TXT" becomes
    // "SUB/ONE.TXT". LARGE.BIN has no drive and is found because the machine starts in D:\.
    std::string host = files[i].path[0] == 'D' ? files[i].path + 3 : files[i].path;
    for (char& c : host) c = c == '\\' ? '/' : c;
    rig.Source(host, Pattern(files[i].size, unsigned(i)));
  }
  rig.Start();
  // Measured after Start, so that the copy buffer is not counted as a leak at the end.
  size_t heapBefore = HeapAvailable();
  uint32_t free = CopyFreeBytes();
  uint32_t start = CopyNextWrite().Linear();

  size_t total = 0;
  for (const File& f : files) {
    SCOPED_TRACE(f.path);
    EXPECT_EQ(StageFile(f.path, 0), 1);
    ASSERT_NE(lastStaged, nullptr);
    EXPECT_STREQ(lastStaged->sourceName, f.path);
    EXPECT_STREQ(lastStaged->destName, f.destName);
    EXPECT_EQ(lastStaged->fileSize, int32_t(f.size));
    EXPECT_EQ(lastStaged->bufferedBytes, int32_t(f.size));
    // Files lie end to end without padding: the four begin 0, 0, 1 and 65001 bytes from start, and
    // the next write position ends at 205001.
    EXPECT_EQ(lastStaged->bufferPos.Linear(), start + total);
    // An offset below 16 means the far pointer is normalised, which leaves nearly a whole 64 KB
    // segment reachable from it.
    EXPECT_LT(lastStaged->bufferPos.offset, 16);
    EXPECT_EQ(lastStaged->fileDate, kSourceStamp.date);
    EXPECT_EQ(lastStaged->fileTime, kSourceStamp.time);
    total += f.size;
    EXPECT_EQ(CopyFreeBytes(), free - total);
    EXPECT_EQ(CopyNextWrite().Linear(), start + total);
  }
  // The name is padded to 12 characters, so a shorter name wipes out what a longer one left
  // behind.
  EXPECT_EQ(rig.StatusLine(21), "Reading: LARGE.BIN   ");
  EXPECT_EQ(rig.tm().Attr(7, 7), 15);

  FlushCopies();
  ASSERT_TRUE(machine::Current().media().pending.Settle().ok());  // as a wait for a key does
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i].destName);
    EXPECT_EQ(rig.dest.Read(std::string("TARN3/") + files[i].destName),
              Pattern(files[i].size, unsigned(i)));
    EXPECT_EQ(StampOf((std::string("C:\\TARN3\\") + files[i].destName).c_str()), kSourceStamp);
  }
  EXPECT_EQ(stagedFiles, nullptr);
  EXPECT_EQ(lastStaged, nullptr);
  EXPECT_EQ(HeapAvailable(), heapBefore) << "records and both names are released";
  EXPECT_EQ(CopyFreeBytes(), free);
  EXPECT_EQ(rig.StatusLine(), Blank(25));
}

TEST(CopyStage, FileFillingTheBufferExactly) {
  CopyRig rig(kSmallBuffer);
  rig.Source("FULL.BIN", Pattern(kSmallFree, 1));
  rig.Source("NEXT.BIN", Pattern(100, 2));
  rig.Start();

  EXPECT_EQ(StageFile("D:\\FULL.BIN", 0), 1);
  EXPECT_EQ(CopyFreeBytes(), 0u);
  // No room left: the next file is queued but nothing of it is read.
  EXPECT_EQ(StageFile("D:\\NEXT.BIN", 0), 0);
  ASSERT_NE(lastStaged, nullptr);
  EXPECT_EQ(stagedFiles->next, lastStaged);
  EXPECT_EQ(lastStaged->readOffset, 0);

  FlushCopies();
  EXPECT_EQ(rig.dest.Read("TARN3/FULL.BIN"), Pattern(kSmallFree, 1));
  // The flush creates NEXT.BIN although none of its bytes were buffered. The record stays queued
  // with created set, and the later flush fills that file.
  EXPECT_EQ(rig.dest.Read("TARN3/NEXT.BIN"), "");
  ASSERT_NE(stagedFiles, nullptr);
  EXPECT_EQ(stagedFiles, lastStaged);
  EXPECT_EQ(stagedFiles->created, 1);

  // A null path continues the queued file, whose 100 bytes now fit in the emptied buffer.
  EXPECT_EQ(StageFile(nullptr, 0), 1);
  FlushCopies();
  EXPECT_EQ(rig.dest.Read("TARN3/NEXT.BIN"), Pattern(100, 2));
  EXPECT_EQ(stagedFiles, nullptr);
}

TEST(CopyStage, FileLargerThanTheBufferIsAppendedCycleByCycle) {
  const size_t size = 2 * kSmallFree + 1000;
  CopyRig rig(kSmallBuffer);
  rig.Source("BIG.DAT", Pattern(size, 7));
  // A file of the same name already there is replaced, not appended to.
  rig.dest.Write("TARN3/BIG.DAT", "old contents");
  rig.Start();

  const std::string whole = Pattern(size, 7);
  // Bytes written after each cycle: 16370, 32740 and 33740, so the last cycle carries only 1000.
  const size_t afterCycle[] = {kSmallFree, 2 * kSmallFree, size};
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    int done = StageFile(cycle == 0 ? "D:\\BIG.DAT" : nullptr, 0);
    EXPECT_EQ(done, cycle == 2 ? 1 : 0);
    EXPECT_EQ(rig.StatusLine(21), "Reading: BIG.DAT     ");
    FlushCopies();
    EXPECT_EQ(rig.dest.Read("TARN3/BIG.DAT"), whole.substr(0, afterCycle[cycle]));
    // The source's stamp is already on the file after a partial cycle, and writing the next piece
    // must not leave it changed.
    EXPECT_EQ(StampOf("C:\\TARN3\\BIG.DAT"), kSourceStamp);
    EXPECT_EQ(CopyFreeBytes(), kSmallFree);
    if (cycle < 2) {
      ASSERT_NE(stagedFiles, nullptr);
      EXPECT_EQ(stagedFiles, lastStaged);
      // With the buffer flushed, the read offset equals the bytes on the destination, and the next
      // cycle starts there.
      EXPECT_EQ(stagedFiles->readOffset, int32_t(afterCycle[cycle]));
    }
  }
  EXPECT_EQ(stagedFiles, nullptr);
}

TEST(CopyStage, LevelAboveTheDestinationClassIsReadButNotWritten) {
  struct Case {
    const char* name;
    int level;
    int16_t destClass;
    bool written;
  };
  // A file is written when its level is not above destClass: level 2 passes for class 2, level 3
  // does not.
  const Case cases[] = {
      {"any destination", 0, 1, true},
      {"class reached", 2, 2, true},
      {"class above", 3, 2, false},
      {"negative level", -1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyRig rig(kSmallBuffer);
    // Larger than the buffer, so a dropped file also spans several cycles.
    rig.Source("F.DAT", Pattern(kSmallFree + 10, 3));
    rig.Start();
    destClass = c.destClass;
    size_t heapBefore = HeapAvailable();
    CopyWholeFile("D:\\F.DAT", c.level);
    // Writes what CopyWholeFile may have left in the buffer; the checks below need every record
    // released, also that of a file that was dropped.
    FlushCopies();
    EXPECT_EQ(std::filesystem::exists(rig.dest.path() / "TARN3/F.DAT"), c.written);
    EXPECT_EQ(stagedFiles, nullptr);
    EXPECT_EQ(HeapAvailable(), heapBefore);
  }
}

TEST(CopyStage, DestinationDirectoryAndDrive) {
  struct Case {
    const char* name;
    int16_t destDriveNumber;
    int startDrive;  // 0 = A:
    const char* subdir;
    bool subdirExists;
    const char* hostDir;
    const char* dosDir;  // current directory of C: afterwards
  };
  // Drive numbers come in two kinds: destDriveNumber counts from 1, so 3 is C:, with 0 for the
  // current drive, while startDrive counts from 0, so 3 is D: and 2 is C:.
  const Case cases[] = {
      {"destination directory", 3, 3, "", false, "TARN3", "TARN3"},
      {"new subdirectory", 3, 3, "DRIVERS", false, "TARN3/DRIVERS", "TARN3\\DRIVERS"},
      {"existing subdirectory", 3, 3, "DRIVERS", true, "TARN3/DRIVERS", "TARN3\\DRIVERS"},
      {"current drive kept", 0, 2, "", false, "TARN3", "TARN3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyRig rig;
    rig.Source("ONE.TXT", "one");
    if (c.subdirExists) rig.dest.Sub(std::string("TARN3/") + c.subdir);
    rig.Start();
    destDriveNumber = c.destDriveNumber;
    std::strcpy(currentSubdir, c.subdir);
    DosSetDrive(c.startDrive);
    EXPECT_EQ(StageFile("D:\\ONE.TXT", 0), 1);
    FlushCopies();
    EXPECT_EQ(rig.dest.Read(std::string(c.hostDir) + "/ONE.TXT"), "one");
    // Writing to C: must leave the current drive as it was, though the current directory of C:
    // does move to the destination, as checked next.
    EXPECT_EQ(DosGetDrive(), c.startDrive);
    char cwd[64] = {};
    // Here drives count from 1 again, so 3 asks for C:.
    ASSERT_TRUE(DosGetCurrentDir(3, cwd));
    EXPECT_STREQ(cwd, c.dosDir);
    EXPECT_EQ(rig.StatusLine(), Blank(25));
  }
}

// Stages BIG.DAT (two buffers long) for one cycle, then runs between before
// the next piece is staged.
void SecondPieceAfter(const std::function<void()>& between) {
  // BIG.DAT has 32740 bytes and the buffer takes 16370, so the first call has to report an
  // unfinished file.
  EXPECT_EQ(StageFile("D:\\BIG.DAT", 0), 0);
  FlushCopies();
  between();
  // The result is not checked, because this call is expected to end the installation.
  StageFile(nullptr, 0);
}

TEST(CopyStage, FailuresEndTheInstallationWithTheirClass) {
  struct Case {
    const char* name;
    std::function<void(CopyRig&)> run;
    int status;
    const char* message;
  };
  // Each run is made inside Catch, which hands back the exit status. Messages about reading name
  // the full source path, those about writing only the destination name.
  const Case cases[] = {
      {"source missing", [](CopyRig&) { StageFile("D:\\NOPE.DAT", 0); }, 5,
       "Cannot find file (D:\\NOPE.DAT)."},
      {"source gone before the next piece",
       [](CopyRig& r) {
         SecondPieceAfter([&] { std::filesystem::remove(r.src.path() / "BIG.DAT"); });
       },
       3, "Cannot copy file (D:\\BIG.DAT) -- access denied."},
      {"source shorter before the next piece",
       [](CopyRig& r) {
         // Leaves 5 bytes past the 16370 already read, where the second piece expects another
         // 16370.
         SecondPieceAfter(
             [&] { std::filesystem::resize_file(r.src.path() / "BIG.DAT", kSmallFree + 5); });
       },
       3, "Cannot copy file (D:\\BIG.DAT) -- access denied."},
      {"destination name taken by a directory",
       [](CopyRig& r) {
         // Staged before the directory takes its name, so reading succeeds and the failure comes
         // from the flush.
         StageFile("D:\\SMALL.DAT", 0);
         r.dest.Sub("TARN3/SMALL.DAT");
         FlushCopies();
       },
       3, "Cannot copy file (SMALL.DAT) -- access denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyRig rig(kSmallBuffer);
    rig.Source("BIG.DAT", Pattern(2 * kSmallFree, 1));
    rig.Source("SMALL.DAT", "small");
    rig.Start();
    int status = rig.tm().Catch([&] { c.run(rig); });
    EXPECT_EQ(status, c.status);
    // A find result of 0 means the message starts at the left edge of the top row.
    EXPECT_EQ(rig.tm().Row(0).find(c.message), 0u) << rig.Screen();
  }
}

TEST(CopyStage, FullDestinationDiskEndsWithClass4) {
  testing_support::TempDir floppy;
  CopyRig rig;
  rig.Floppy(floppy, "160K", nullptr);
  // More than a 160K disk holds, 163840 bytes, yet small enough to be staged whole, so the disk
  // fills during the flush.
  rig.Source("BIG.DAT", Pattern(200000, 1));
  rig.Start();
  // Start set up a hard-disk destination; these four globals together redirect it to the floppy in
  // A:.
  destDrive = 'A';
  destDriveNumber = 1;
  destIsFloppy = 1;
  std::strcpy(destPath, "A:\\");
  int status = rig.tm().Catch([] {
    StageFile("D:\\BIG.DAT", 0);
    FlushCopies();
  });
  EXPECT_EQ(status, 4);
  EXPECT_EQ(rig.tm().Row(0).find("Cannot copy file (BIG.DAT) -- out of disk space."), 0u)
      << rig.Screen();
}

TEST(CopyStage, OutOfMemoryNamesTheAllocation) {
  // Heap blocks carry an 8-byte header and are rounded up to 8 bytes.
  auto block = [](size_t n) { return (n + 7) / 8 * 8; };
  struct Case {
    const char* name;
    size_t left;  // heap bytes left before staging
    const char* tag;
  };
  // Each case leaves room for the allocations before the one that should fail. HeapAvailable
  // leaves out the header of the next block, so only the third case adds 8, for the header of the
  // name copy; its 9 bytes round up to 16.
  const Case cases[] = {
      {"record", 0, "(InitCopy)"},
      {"name copy", block(sizeof(CopyFile)), "(InitCopy.fnames)"},
      {"name buffer", block(sizeof(CopyFile)) + 8 + block(sizeof "D:\\F.DAT"), "(InitCopy.fnames)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyRig rig(kSmallBuffer, 4096);
    rig.Source("F.DAT", "data");
    rig.Start();
    size_t available = HeapAvailable();
    ASSERT_GE(available, c.left + 8);
    // Takes all but c.left bytes; the 8 subtracted go to the header that then precedes the
    // remaining space.
    ASSERT_NE(HeapAlloc(available - 8 - c.left), nullptr);
    ASSERT_EQ(HeapAvailable(), c.left);
    int status = rig.tm().Catch([] { StageFile("D:\\F.DAT", 0); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(rig.tm().Row(0).find("Not enough memory to complete installation!"), 0u);
    // The second row names the failed allocation, which tells the cases apart, as all three end
    // with status 2 and the same first line.
    EXPECT_NE(rig.tm().Row(1).find(c.tag), std::string::npos) << rig.Screen();
  }
}

}  // namespace
