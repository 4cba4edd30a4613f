// Failures on a FAT medium: bad paths and access, a write-protected disk, and
// damaged chains and directories met as disk errors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/media/fat_layout.h"
#include "machine/media/medium.h"
#include "tests/machine/fat_medium_fixture.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::Append;
using fat_test::ExpectStatus;
using fat_test::Fresh;
using fat_test::kData;
using fat_test::kFat0;
using fat_test::kFatBytes;
using fat_test::Pattern;
using fat_test::ReadFile;
using fat_test::RootSlot;
using fat_test::WriteFile;
using machine::Critical;
using machine::DosError;
using machine::Medium;
using machine::MediumFile;
using machine::Status;

// Damages a FAT12 entry in a 1.44M image before it is mounted. The value goes into both FAT
// copies, so the result does not depend on which copy the volume reads.
void SetFatEntry(std::vector<uint8_t>& image, uint32_t cluster, uint16_t value) {
  for (size_t copy = 0; copy < 2; ++copy) {
    size_t at = kFat0 + copy * kFatBytes;
    machine::FatTable fat(
        std::vector<uint8_t>(image.begin() + long(at), image.begin() + long(at + kFatBytes)), 2848,
        512);
    // Neighbouring 12-bit entries share a byte: entry 3 begins in the middle of byte 4, which also
    // holds the end of entry 2. Going through FatTable avoids doing that packing by hand on the
    // raw image.
    fat.Set(cluster, value);
    std::memcpy(image.data() + at, fat.bytes().data(), kFatBytes);
  }
}

TEST(FatMedium, PathAndAccessErrors) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  WriteFile(disk, {"FILE.TXT"}, "text");
  WriteFile(disk, {"RO.TXT"}, "keep", machine::kAttrReadOnly);
  ASSERT_TRUE(disk.MakeDir({"DIR"}).ok());
  // The cases share this handle and capture it by reference. It is declared after m, so a handle
  // still held at the end goes away before the medium that made it.
  std::unique_ptr<MediumFile> f;
  std::vector<machine::DirEntry> list;
  const Status kPath = Status::Fail(DosError::kPathNotFound);
  const Status kFile = Status::Fail(DosError::kFileNotFound);
  const Status kDenied = Status::Fail(DosError::kAccessDenied);
  struct Case {
    const char* name;
    std::function<Status()> op;
    Status want;
  } cases[] = {
      {"create in a missing directory",
       [&] {
         return disk.Create({"NO", "A"}, 0, &f);
       },
       kPath},
      {"create below a file",
       [&] {
         return disk.Create({"FILE.TXT", "A"}, 0, &f);
       },
       kPath},
      {"open a missing file", [&] { return disk.Open({"NONE"}, false, &f); }, kFile},
      {"open a directory", [&] { return disk.Open({"DIR"}, false, &f); }, kDenied},
      {"open read-only for writing", [&] { return disk.Open({"RO.TXT"}, true, &f); }, kDenied},
      {"create over read-only", [&] { return disk.Create({"RO.TXT"}, 0, &f); }, kDenied},
      {"create over a directory", [&] { return disk.Create({"DIR"}, 0, &f); }, kDenied},
      {"make an existing directory", [&] { return disk.MakeDir({"DIR"}); }, kDenied},
      {"make a directory over a file", [&] { return disk.MakeDir({"FILE.TXT"}); }, kDenied},
      {"list a file", [&] { return disk.List({"FILE.TXT"}, &list); }, kPath},
      {"stat in a missing directory",
       [&] {
         machine::DirEntry e;
         return disk.Stat({"NO", "A"}, &e);
       },
       kPath},
      {"write through a read handle",
       [&] {
         // The open is meant to succeed here; it is the write through a handle opened without
         // write access that must be refused.
         Status st = disk.Open({"FILE.TXT"}, false, &f);
         uint32_t put = 0;
         return st.ok() ? f->Write(0, reinterpret_cast<const uint8_t*>("x"), 1, &put) : st;
       },
       kDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectStatus(c.op(), c.want);
  }
  // Two cases tried to get at RO.TXT, by opening it for writing and by creating over it. Its text
  // must have survived both.
  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"RO.TXT"}, &back).ok());
  EXPECT_EQ(back, "keep");
}

TEST(FatMedium, WriteProtectedDiskRaisesTheErrorAndKeepsItsBytes) {
  fat_test::MemoryMedium rw = Fresh("360K");
  WriteFile(*rw.medium, {"A.TXT"}, "alpha");
  ASSERT_TRUE(rw.medium->MakeDir({"DIR"}).ok());
  ASSERT_TRUE(rw.medium->SetLabel("SOURCE").ok());
  // The disk is filled while writable, because the protected mount below refuses such changes.
  // This copy is also what the bytes are compared with at the end.
  std::vector<uint8_t> before = rw.device->bytes();

  fat_test::MemoryMedium m = fat_test::Mount(before, true);
  Medium& disk = *m.medium;
  EXPECT_TRUE(disk.WriteProtected());
  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"A.TXT"}, &back).ok());
  EXPECT_EQ(back, "alpha");
  const Status kProtected = Status::Hard(Critical::kWriteProtected);
  std::unique_ptr<MediumFile> f;
  ExpectStatus(disk.Create({"A.TXT"}, 0, &f), kProtected);
  ExpectStatus(disk.Create({"NEW.TXT"}, 0, &f), kProtected);
  ExpectStatus(disk.MakeDir({"NEWDIR"}), kProtected);
  ExpectStatus(disk.SetLabel("OTHER"), kProtected);
  ExpectStatus(disk.DeleteLabel(), kProtected);
  // Opening for writing succeeds even on a protected disk; the error comes only once something has
  // to be written.
  ASSERT_TRUE(disk.Open({"A.TXT"}, true, &f).ok());
  uint32_t put = 0;
  ExpectStatus(f->Write(0, reinterpret_cast<const uint8_t*>("x"), 1, &put), kProtected);
  // A write of 0 bytes sets the file's size, here from 5 to 0, so it counts as a change and must
  // fail like the one above.
  ExpectStatus(f->Write(0, nullptr, 0, &put), kProtected);
  // The handle accepts the new time without touching the disk. Close then has to store it and
  // reports the protection, whereas the read handle below has nothing to store and closes without
  // error.
  ASSERT_TRUE(f->SetTime(1, 1).ok());
  ExpectStatus(f->Close(), kProtected);
  ASSERT_TRUE(disk.Open({"A.TXT"}, false, &f).ok());
  EXPECT_TRUE(f->Close().ok());
  EXPECT_EQ(m.device->writes(), 0);
  EXPECT_EQ(m.device->bytes(), before);
}

// DATA.BIN in clusters 2-4 (1536 bytes), B.BIN in 5, SUB in 6.
std::vector<uint8_t> DamageFixture() {
  fat_test::MemoryMedium m = Fresh("1.44M");
  // 1536 bytes fill three 512-byte clusters, chained 2, 3, 4, so changing FAT entry 3 breaks the
  // file in its middle. Root slots follow the order of creation: DATA.BIN is 0, B.BIN is 1 and SUB
  // is 2.
  WriteFile(*m.medium, {"DATA.BIN"}, Pattern(1536, 1));
  WriteFile(*m.medium, {"B.BIN"}, Pattern(512, 2));
  EXPECT_TRUE(m.medium->MakeDir({"SUB"}).ok());
  WriteFile(*m.medium, {"SUB", "X"}, "x");
  return m.device->bytes();
}

TEST(FatMedium, DamageMetLaterReadsAsADiskErrorAndWritesStayInside) {
  auto setStart = [](std::vector<uint8_t>& b, size_t slot, uint16_t c) {
    fat_test::Put16(b, RootSlot(slot) + 26, c);
  };
  // The size field is 32 bits wide and only its low half is set. That is enough because these
  // files are far below 64K, so the high half is already zero.
  auto setSize = [](std::vector<uint8_t>& b, size_t slot, uint16_t size) {
    fat_test::Put16(b, RootSlot(slot) + 28, size);
  };
  const Status kOk = Status::Ok();
  // A number that names no cluster of the volume, or a sector the image lacks, gives this error. A
  // chain that loops, ends too early or meets a free or bad mark gives the general failure below.
  const Status kNotFound = Status::Hard(Critical::kSectorNotFound);
  const Status kFailure = Status::Hard(Critical::kGeneralFailure);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    Status read;
  } cases[] = {
      {"start cluster 0 with a size", [&](auto& b) { setStart(b, 0, 0); }, kFailure},
      {"start cluster 1", [&](auto& b) { setStart(b, 0, 1); }, kNotFound},
      {"start past the last cluster", [&](auto& b) { setStart(b, 0, 2849); }, kNotFound},
      {"chain loops", [](auto& b) { SetFatEntry(b, 3, 2); }, kFailure},
      {"chain runs into a free cluster", [](auto& b) { SetFatEntry(b, 3, 0); }, kFailure},
      {"chain runs into a bad cluster", [](auto& b) { SetFatEntry(b, 3, 0xFF7); }, kFailure},
      {"chain leads past the last cluster", [](auto& b) { SetFatEntry(b, 3, 0xFF0); }, kNotFound},
      {"chain shorter than the size", [&](auto& b) { setSize(b, 0, 4000); }, kFailure},
      {"chain longer than the size", [&](auto& b) { setSize(b, 0, 600); }, kOk},
      {"chain shared with another file", [&](auto& b) { setStart(b, 1, 3); }, kOk},
      {"image cut inside the file", [](auto& b) { b.resize(kData + 1024 + 100); }, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = DamageFixture();
    c.damage(image);
    // Taken after the damage, since one case shortens the image.
    size_t size = image.size();
    fat_test::MemoryMedium m = fat_test::Mount(image);
    // Damage to a file's chain or entry must not stop the mount; it shows only when the file is
    // read.
    ASSERT_NE(m.medium, nullptr);
    std::string back;
    ExpectStatus(ReadFile(*m.medium, {"DATA.BIN"}, &back), c.read);
    if (c.read.ok()) {
      EXPECT_EQ(back, Pattern(1536, 1).substr(0, back.size()));
    }
    // Whether a damaged image takes them or not, it must not grow past its size.
    uint32_t put = 0;
    Append(*m.medium, {"DATA.BIN"}, Pattern(3000, 9), &put).Ignore();
    Append(*m.medium, {"B.BIN"}, Pattern(3000, 9), &put).Ignore();
    // A cut image may grow back to its full 2880 sectors, but no case may go beyond that.
    EXPECT_LE(m.device->bytes().size(), std::max<size_t>(size, 2880 * 512));
  }
}

TEST(FatMedium, DamagedSubdirectoryReadsAsADiskError) {
  std::vector<uint8_t> image = DamageFixture();
  // Cluster 4000 lies past 2848, the last one on this disk. Both listing the directory and
  // creating a file in it must report the disk error, not a missing path.
  fat_test::Put16(image, RootSlot(2) + 26, 4000);
  fat_test::MemoryMedium m = fat_test::Mount(image);
  std::vector<machine::DirEntry> list;
  ExpectStatus(m.medium->List({"SUB"}, &list), Status::Hard(Critical::kSectorNotFound));
  std::unique_ptr<MediumFile> f;
  ExpectStatus(m.medium->Create({"SUB", "Y"}, 0, &f), Status::Hard(Critical::kSectorNotFound));
  // Start cluster 0 must give an error as well, not an empty listing or the root's entries.
  fat_test::Put16(image, RootSlot(2) + 26, 0);
  m = fat_test::Mount(image);
  ExpectStatus(m.medium->List({"SUB"}, &list), Status::Hard(Critical::kGeneralFailure));
}

}  // namespace
