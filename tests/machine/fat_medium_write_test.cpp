// Files on a FAT medium: what writes store, how they grow and cut chains,
// and what a full disk keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/media/medium.h"
#include "tests/machine/fat_medium_fixture.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::Append;
using fat_test::ExpectStatus;
using fat_test::Fresh;
using fat_test::Pattern;
using fat_test::ReadFile;
using fat_test::WriteFile;
using machine::DosError;
using machine::Medium;
using machine::MediumFile;
using machine::Status;

// A failed Geometry call is recorded as a test failure but does not stop the caller: EXPECT,
// unlike ASSERT, may be used in a function that returns a value.
uint32_t FreeClusters(Medium& m) {
  machine::DiskGeometry g;
  EXPECT_TRUE(m.Geometry(&g).ok());
  return g.freeClusters;
}

TEST(FatMedium, AppendedFileReadsBackWithItsDateAndBothFatsAlike) {
  fat_test::MemoryMedium m = Fresh("720K");
  Medium& disk = *m.medium;
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Create({"A.BIN"}, 0, &f).ok());
  ASSERT_TRUE(f->Close().ok());
  std::string all;
  for (unsigned cycle = 0; cycle < 5; ++cycle) {
    SCOPED_TRACE(cycle);
    // 3001 is a multiple of neither the 512-byte sector nor the 1024-byte cluster, so each append
    // after the first starts inside a partly filled cluster (at 3001, 6002, 9003 and 12004).
    std::string part = Pattern(3001, cycle);
    uint32_t put = 0;
    ASSERT_TRUE(Append(disk, {"A.BIN"}, part, &put).ok());
    EXPECT_EQ(put, part.size());
    all += part;
  }
  ASSERT_TRUE(disk.Open({"A.BIN"}, true, &f).ok());
  // The time is set before the last write, so the checks below also show that neither that write
  // nor Close replaces an explicit date.
  ASSERT_TRUE(f->SetTime(0x1C6F, 0x528F).ok());
  uint32_t put = 0;
  ASSERT_TRUE(f->Write(f->Size(), reinterpret_cast<const uint8_t*>("end"), 3, &put).ok());
  all += "end";
  ASSERT_TRUE(f->Close().ok());

  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"A.BIN"}, &back).ok());
  EXPECT_EQ(back, all);
  machine::DirEntry e;
  ASSERT_TRUE(disk.Stat({"A.BIN"}, &e).ok());
  EXPECT_EQ(e.size, all.size());
  EXPECT_EQ(e.date, 0x1C6F);
  EXPECT_EQ(e.time, 0x528F);
  EXPECT_EQ(e.attr, machine::kAttrArchive);
  // The file holds 5 * 3001 + 3 = 15008 bytes, which round up to 15 clusters of 1024, leaving 698
  // of the 713.
  EXPECT_EQ(FreeClusters(disk), 713u - (all.size() + 1023) / 1024);
  // 720K: FATs of 3 sectors at sectors 1 and 4.
  const std::vector<uint8_t>& bytes = m.device->bytes();
  EXPECT_EQ(std::memcmp(&bytes[512], &bytes[4 * 512], 3 * 512), 0);
}

TEST(FatMedium, FullDiskStoresWhatFitsAndSucceeds) {
  fat_test::MemoryMedium m = Fresh("160K");
  Medium& disk = *m.medium;
  std::string data = Pattern(200000, 3);
  // WriteFile returns the count only when both Write and Close succeed, so 160256 here means the
  // short write was reported as a success.
  EXPECT_EQ(WriteFile(disk, {"BIG.BIN"}, data), 313u * 512);
  EXPECT_EQ(FreeClusters(disk), 0u);
  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"BIG.BIN"}, &back).ok());
  EXPECT_EQ(back, data.substr(0, 313 * 512));
  // WriteFile also returns 0 when Create fails; the Stat below tells the two apart by finding an
  // empty file.
  EXPECT_EQ(WriteFile(disk, {"MORE.BIN"}, "x"), 0u);
  machine::DirEntry e;
  ASSERT_TRUE(disk.Stat({"MORE.BIN"}, &e).ok());
  EXPECT_EQ(e.size, 0u);
  // A directory needs a cluster of its own, and none is left.
  ExpectStatus(disk.MakeDir({"SUB"}), Status::Fail(DosError::kAccessDenied));
  EXPECT_EQ(m.device->bytes().size(), 320u * 512);
}

TEST(FatMedium, SizeChangesFreeClustersAndNeverExposeOldData) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  const uint32_t empty = FreeClusters(disk);
  // The X bytes mark the clusters that are freed next, so any of them turning up in the final read
  // is old data showing through.
  ASSERT_EQ(WriteFile(disk, {"F.BIN"}, std::string(10000, 'X')), 10000u);
  EXPECT_EQ(FreeClusters(disk), empty - 20);

  // Create truncates and frees the chain.
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Create({"F.BIN"}, 0, &f).ok());
  EXPECT_EQ(f->Size(), 0u);
  EXPECT_EQ(FreeClusters(disk), empty);
  uint32_t put = 0;
  ASSERT_TRUE(
      f->Write(0, reinterpret_cast<const uint8_t*>(std::string(2000, 'Y').data()), 2000, &put)
          .ok());
  // A write of 0 bytes sets the size: down to 10, then a write past the end.
  ASSERT_TRUE(f->Write(10, nullptr, 0, &put).ok());
  EXPECT_EQ(f->Size(), 10u);
  // Ten bytes need one cluster, so the other three of the 2000-byte file must be free again.
  EXPECT_EQ(FreeClusters(disk), empty - 1);
  // Bytes 10 to 1499 were never written since the cut and must read as zeros, whatever their
  // clusters held before.
  ASSERT_TRUE(f->Write(1500, reinterpret_cast<const uint8_t*>("Z"), 1, &put).ok());
  ASSERT_TRUE(f->Write(3000, nullptr, 0, &put).ok());
  ASSERT_TRUE(f->Close().ok());

  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"F.BIN"}, &back).ok());
  std::string want = std::string(10, 'Y') + std::string(1490, '\0') + "Z" + std::string(1499, '\0');
  EXPECT_EQ(back, want);
  // 3000 bytes take six clusters of 512.
  EXPECT_EQ(FreeClusters(disk), empty - 6);
}

// A handle that has read its file and then lengthens it reads the new part
// through the clusters the write added.
TEST(FatMedium, ReadAfterGrowingWriteFollowsTheLongerChain) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  // Another file right behind it, so the chain cannot go on in a straight line.
  ASSERT_EQ(WriteFile(disk, {"A.BIN"}, Pattern(700, 1)), 700u);
  // A.BIN fills two clusters with 324 bytes to spare, so growing it to 2200 bytes needs three
  // more, which must lie beyond B.BIN.
  ASSERT_EQ(WriteFile(disk, {"B.BIN"}, Pattern(100, 2)), 100u);
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Open({"A.BIN"}, true, &f).ok());
  std::string back(700, '\0');
  uint32_t got = 0;
  // This read makes the handle follow the chain at its old length before the write extends it.
  ASSERT_TRUE(f->Read(0, reinterpret_cast<uint8_t*>(back.data()), 700, &got).ok());
  std::string more = Pattern(1500, 3);
  uint32_t put = 0;
  ASSERT_TRUE(f->Write(700, reinterpret_cast<const uint8_t*>(more.data()), 1500, &put).ok());
  ASSERT_EQ(put, 1500u);
  back.assign(2200, '\0');
  ASSERT_TRUE(f->Read(0, reinterpret_cast<uint8_t*>(back.data()), 2200, &got).ok());
  EXPECT_EQ(got, 2200u);
  EXPECT_EQ(back, Pattern(700, 1) + more);
  ASSERT_TRUE(f->Close().ok());
  // A write that took the chain to be contiguous would have landed in B.BIN.
  ASSERT_TRUE(ReadFile(disk, {"B.BIN"}, &back).ok());
  EXPECT_EQ(back, Pattern(100, 2));
}

}  // namespace
