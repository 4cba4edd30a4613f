/*
 * Checks the kernel's handle calls on a fake fixed disk: opening, creating, reading, writing,
 * seeking, file times and closing. The tests call the kernel through dos() and then look at the
 * file as the fake disk stores it, so both the returned value and the effect on the disk are
 * checked. A failed call returns -1 or false and leaves its reason in LastError, which is read
 * before the next call. Several tests follow one handle through many steps, where each expected
 * value depends on the position the step before left.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dos_fixture.h"

namespace testing_support {
namespace {

using machine::DosError;
using machine::FarPtr;

// The terminating zero is not part of the data; callers give the length separately.
const uint8_t* Bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Each byte of DATA.BIN is the digit of its own offset, so what a read returns also shows where it
// began.
class HandleTest : public KernelTest {
 protected:
  HandleTest() {
    fixed->AddFile("TARN3\\DATA.BIN", "0123456789");
    fixed->AddFile("TARN3\\LOCKED", "keep", machine::kAttrReadOnly);
    fixed->AddDir("TARN3\\SUB");
  }
};

TEST_F(HandleTest, OpenChecksAccessAndKind) {
  struct {
    const char* name;
    const char* path;
    // The low bits select the access: 0 reads, 1 writes, 2 does both and 3 is invalid. 0x42 is
    // access 2 with sharing bits above it.
    int mode;
    DosError error;  // kNone: opens
  } cases[] = {
      {"read", "C:\\TARN3\\DATA.BIN", 0, DosError::kNone},
      {"write", "c:\\tarn3\\data.bin", 1, DosError::kNone},
      {"both, sharing bits ignored", "C:\\TARN3\\DATA.BIN", 0x42, DosError::kNone},
      {"read-only file for reading", "C:\\TARN3\\LOCKED", 0, DosError::kNone},
      {"read-only file for writing", "C:\\TARN3\\LOCKED", 1, DosError::kAccessDenied},
      {"read-only file for both", "C:\\TARN3\\LOCKED", 2, DosError::kAccessDenied},
      {"a directory", "C:\\TARN3\\SUB", 0, DosError::kAccessDenied},
      {"missing file", "C:\\TARN3\\NONE", 0, DosError::kFileNotFound},
      {"missing directory", "C:\\NONE\\DATA.BIN", 0, DosError::kPathNotFound},
      {"bad access code", "C:\\TARN3\\DATA.BIN", 3, DosError::kInvalidAccess},
      {"unknown drive", "Q:\\X", 0, DosError::kInvalidDrive},
      {"wildcard", "C:\\TARN3\\*.BIN", 0, DosError::kFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int h = dos().Open(c.path, c.mode);
    if (c.error == DosError::kNone) {
      // Handles 0 to 4 are the standard devices, so files start at 5.
      EXPECT_GE(h, 5);
      EXPECT_TRUE(dos().Close(h));
    } else {
      EXPECT_EQ(h, -1);
      EXPECT_EQ(dos().LastError(), c.error);
    }
  }
  // None of the refused opens may have changed the read-only file.
  EXPECT_EQ(fixed->Find("TARN3\\LOCKED")->data, "keep");
}

TEST_F(HandleTest, ReadWriteSeekAndTruncate) {
  int h = dos().Open("C:\\TARN3\\DATA.BIN", 2);
  ASSERT_GE(h, 0);
  uint8_t buf[16] = {};
  EXPECT_EQ(dos().Read(h, buf, 4), 4);
  // The read left the position at 4, so "ab" replaces bytes 4 and 5 and the position becomes 6.
  // The file is now 0123ab6789, still ten bytes long, and three back from its end is 7.
  EXPECT_EQ(dos().Write(h, Bytes("ab"), 2), 2);
  EXPECT_EQ(dos().Seek(h, 0, 1), 6);
  EXPECT_EQ(dos().Seek(h, -3, 2), 7);
  EXPECT_EQ(dos().Read(h, buf, 16), 3) << "a short read at the end";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "789");
  EXPECT_EQ(dos().Read(h, buf, 16), 0);
  EXPECT_EQ(dos().Seek(h, 2, 0), 2);
  // The file is cut at the current position, here 2, which leaves "01".
  EXPECT_EQ(dos().Write(h, Bytes(""), 0), 0) << "a zero-byte write truncates";
  EXPECT_EQ(fixed->Find("TARN3\\DATA.BIN")->data, "01");
  EXPECT_EQ(dos().Seek(h, 0, 2), 2);
  // From position 2 this would lead to -3, before the start of the file. The next call fails for
  // another reason: there is no origin 3.
  EXPECT_EQ(dos().Seek(h, -5, 1), -1);
  EXPECT_EQ(dos().Seek(h, 0, 3), -1);
  EXPECT_EQ(dos().LastError(), DosError::kInvalidFunction);
  EXPECT_EQ(dos().Seek(h, 0, 1), 2) << "a failed seek leaves the position";
  EXPECT_TRUE(dos().Close(h));
  // Only "ab" counts; the write that truncated adds nothing.
  EXPECT_EQ(dos().BytesWritten(), 2u);
}

TEST_F(HandleTest, AccessModeOfTheHandleIsKept) {
  // Both handles refer to one file, but each has its own access mode and position.
  int r = dos().Open("C:\\TARN3\\DATA.BIN", 0);
  int w = dos().Open("C:\\TARN3\\DATA.BIN", 1);
  uint8_t buf[4];
  EXPECT_EQ(dos().Write(r, Bytes("x"), 1), -1);
  EXPECT_EQ(dos().LastError(), DosError::kAccessDenied);
  EXPECT_EQ(dos().Read(w, buf, 1), -1);
  EXPECT_EQ(dos().LastError(), DosError::kAccessDenied);
  EXPECT_EQ(dos().Write(w, Bytes("x"), 1), 1);
  // The refused write did not move this handle, so it reads offset 0 and sees at once what the
  // other handle wrote there.
  EXPECT_EQ(dos().Read(r, buf, 1), 1);
  EXPECT_EQ(buf[0], 'x');
}

TEST_F(HandleTest, CreateTruncatesAndRefusesReadOnlyAndDirectories) {
  int h = dos().Create("C:\\TARN3\\DATA.BIN", 0);
  ASSERT_GE(h, 0);
  // The old contents are gone as soon as the file is created, before any write or close.
  EXPECT_EQ(fixed->Find("TARN3\\DATA.BIN")->data, "");
  EXPECT_EQ(dos().Write(h, Bytes("new"), 3), 3);
  uint8_t buf[4];
  EXPECT_EQ(dos().Seek(h, 0, 0), 0);
  EXPECT_EQ(dos().Read(h, buf, 4), 3) << "a created file is open for both";
  dos().Close(h);

  h = dos().Create("C:\\TARN3\\SUB\\FRESH.TXT", 0);
  EXPECT_GE(h, 0);
  dos().Close(h);
  EXPECT_NE(fixed->Find("TARN3\\SUB\\FRESH.TXT"), nullptr);

  EXPECT_EQ(dos().Create("C:\\TARN3\\LOCKED", 0), -1);
  EXPECT_EQ(dos().LastError(), DosError::kAccessDenied);
  EXPECT_EQ(dos().Create("C:\\TARN3\\SUB", 0), -1);
  EXPECT_EQ(dos().LastError(), DosError::kAccessDenied);
  EXPECT_EQ(dos().Create("C:\\NONE\\X", 0), -1);
  EXPECT_EQ(dos().LastError(), DosError::kPathNotFound);
  EXPECT_EQ(fixed->Find("TARN3\\LOCKED")->data, "keep");
}

// The table has 20 entries, and the five standard devices leave handles 5 to 19 for files.
TEST_F(HandleTest, HandleTableHasFifteenFileHandles) {
  std::vector<int> open;
  for (int i = 0; i < 15; ++i) {
    int h = dos().Open("C:\\TARN3\\DATA.BIN", 0);
    ASSERT_EQ(h, 5 + i);
    open.push_back(h);
  }
  EXPECT_EQ(dos().Open("C:\\TARN3\\DATA.BIN", 0), -1);
  EXPECT_EQ(dos().LastError(), DosError::kTooManyOpenFiles);
  // The handle has to be found before the disk is touched; otherwise a failed create would leave
  // an empty file behind, or empty an existing one.
  EXPECT_EQ(dos().Create("C:\\TARN3\\OTHER", 0), -1);
  EXPECT_EQ(fixed->Find("TARN3\\OTHER"), nullptr) << "nothing is created without a handle";
  EXPECT_TRUE(dos().Close(open[3]));
  EXPECT_EQ(dos().Open("C:\\TARN3\\DATA.BIN", 0), open[3]) << "the lowest free handle";

  uint8_t buf[1];
  // 0, 1 and 4 belong to devices, 20 is the first number past the table, and -1 is what a failed
  // open returns.
  for (int bad : {-1, 0, 1, 4, 20, 255}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dos().Read(bad, buf, 1), -1);
    EXPECT_EQ(dos().LastError(), DosError::kInvalidHandle);
    EXPECT_FALSE(dos().Close(bad));
  }
  EXPECT_TRUE(dos().Close(open[0]));
  // A handle that is already closed is as invalid as one that was never open.
  EXPECT_FALSE(dos().Close(open[0]));
}

TEST_F(HandleTest, TransfersIntoDosMemoryStayInsideIt) {
  // Longer than the 65535 bytes one call can transfer, so 4465 bytes remain for the reads at the
  // top of memory.
  fixed->AddFile("BIG", std::string(70000, 'z'));
  int h = dos().Open("C:\\BIG", 0);
  ASSERT_GE(h, 0);
  FarPtr block{0, machine::Memory::kBlockSegment};
  EXPECT_EQ(dos().ReadFar(h, block, 65535), 65535);
  const uint8_t* p = m().memory.At(block, 65535);
  EXPECT_EQ(p[0], 'z');
  EXPECT_EQ(p[65534], 'z');
  // The byte just after the transfer keeps its zero, so exactly 65535 bytes were stored.
  EXPECT_EQ(p[65535], 0);

  FarPtr top{0xFFFF, 0xFFFF};  // linear 10FFEFh: 17 bytes below the end of memory
  EXPECT_EQ(dos().ReadFar(h, top, 17), 17);
  // One byte too many refuses the whole transfer instead of shortening it. The file still has
  // enough data, so the limit is that of memory.
  EXPECT_EQ(dos().ReadFar(h, top, 18), -1);
  EXPECT_EQ(dos().LastError(), DosError::kInvalidAccess);
  EXPECT_EQ(dos().Seek(h, 0, 1), 65535 + 17) << "a refused transfer moves nothing";

  int w = dos().Create("C:\\COPY", 0);
  EXPECT_EQ(dos().WriteFar(w, block, 65535), 65535);
  EXPECT_EQ(dos().WriteFar(w, top, 18), -1);
  dos().Close(w);
  EXPECT_EQ(fixed->Find("COPY")->data, std::string(65535, 'z'));
  // The refused write counts for nothing, neither in this total nor in the file.
  EXPECT_EQ(dos().BytesWritten(), 65535u);
}

TEST_F(HandleTest, AFullDiskStoresFewerBytes) {
  fixed->capacity = 5;
  int h = dos().Create("C:\\OUT", 0);
  // A full disk is no error: the call returns the number of bytes that fit, 5 of 8, then 0. A
  // caller has to compare the count with what it asked for.
  EXPECT_EQ(dos().Write(h, Bytes("abcdefgh"), 8), 5);
  EXPECT_EQ(dos().Write(h, Bytes("ij"), 2), 0);
  EXPECT_EQ(dos().BytesWritten(), 5u);
}

TEST_F(HandleTest, FileTimesAreCopiedUnchanged) {
  int h = dos().Create("C:\\STAMP", 0);
  EXPECT_TRUE(dos().SetFileTime(h, 0x1A21, 0x6000));
  uint16_t date = 0, time = 0;
  EXPECT_TRUE(dos().GetFileTime(h, &date, &time));
  EXPECT_EQ(date, 0x1A21);
  EXPECT_EQ(time, 0x6000);
  dos().Close(h);
  // The time set through the handle is still on the disk after the close, while the closed handle
  // can no longer be asked for it.
  EXPECT_EQ(fixed->Find("STAMP")->date, 0x1A21);
  EXPECT_FALSE(dos().GetFileTime(h, &date, &time));
}

TEST_F(HandleTest, OpenFilesAreClosedWhenTheProgramEnds) {
  ASSERT_GE(dos().Open("C:\\TARN3\\DATA.BIN", 0), 0);
  ASSERT_GE(dos().Create("C:\\NEW", 0), 0);
  // Build replaces the machine and its disk; this pointer keeps the old disk alive so that its
  // closes can be counted, one for each file left open.
  std::shared_ptr<FakeMedium> disk = fixed;
  Build(machine::MachineConfig{});
  EXPECT_EQ(disk->closes, 2);
}

}  // namespace
}  // namespace testing_support
