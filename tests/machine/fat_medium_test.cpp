/*
 * Exercises a FAT volume held in memory: file contents and sizes, directory listings, labels,
 * refused operations, write protection and damaged structures. A test either formats a fresh disk
 * or patches raw image bytes and mounts them, then works through m.medium while m.device shows the
 * bytes that reached the disk. Files are written through a MediumFile and closed before they are
 * read back by name, because Close can itself write to the disk and fail. Free-cluster counts are
 * used to check that chains grow and shrink with the file size, and a second mount of the same
 * bytes serves as the reference for what a kept directory should show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/media/fat_layout.h"
#include "machine/media/medium.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::Fresh;
using fat_test::Names;
using fat_test::Pattern;
using fat_test::ReadFile;
using fat_test::WriteFile;
using machine::Critical;
using machine::DosError;
using machine::DosPath;
using machine::Medium;
using machine::MediumFile;
using machine::Status;

// The 1.44M layout: FAT copies at sectors 1 and 10, the root at 19, data at 33.
constexpr size_t kFat0 = 512;
// The disk has 2880 - 33 = 2847 clusters. With the two reserved entries that makes 2849 entries of
// 12 bits, about 4274 bytes, which needs 9 sectors.
constexpr size_t kFatBytes = 9 * 512;
// The root fills the 14 sectors from 19 up to the data at 33, which is room for 224 entries of 32
// bytes.
constexpr size_t kRoot = 19 * 512;
// Cluster numbers start at 2 and a cluster here is one sector, so cluster n begins at kData + (n -
// 2) * 512.
constexpr size_t kData = 33 * 512;

// Holds for 1.44M images only and does not check the index; other formats keep their root
// elsewhere, as the 720K label test shows with its own offset.
size_t RootSlot(size_t i) { return kRoot + i * 32; }

// Changes one FAT entry in an unmounted image by lifting each copy out into a FatTable, setting
// the entry and copying the bytes back. Both copies are changed so that they still agree and the
// damage is seen whichever one is read.
void SetFatEntry(std::vector<uint8_t>& image, uint32_t cluster, uint16_t value) {
  for (size_t copy = 0; copy < 2; ++copy) {
    size_t at = kFat0 + copy * kFatBytes;
    // 2848 is the highest cluster number, the 2847 clusters being counted from 2.
    machine::FatTable fat(
        std::vector<uint8_t>(image.begin() + long(at), image.begin() + long(at + kFatBytes)), 2848,
        512);
    fat.Set(cluster, value);
    std::memcpy(image.data() + at, fat.bytes().data(), kFatBytes);
  }
}

// Compares the DOS error and the critical error separately, so a plain refusal is not mistaken for
// a disk error. The checks are non-fatal, which lets the table-driven tests go on to their
// remaining cases.
void ExpectStatus(const Status& got, const Status& want) {
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.critical, want.critical);
}

// Writes at the current end of the file. Once the file is open it is closed even if the write
// failed, and the write's error is reported before one from Close. If the open fails, *put keeps
// its old value.
Status Append(Medium& m, const DosPath& path, const std::string& data, uint32_t* put) {
  std::unique_ptr<MediumFile> f;
  Status st = m.Open(path, true, &f);
  if (!st.ok()) return st;
  st = f->Write(f->Size(), reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()),
                put);
  Status closed = f->Close();
  return st.ok() ? closed : st;
}

uint32_t FreeClusters(Medium& m) {
  machine::DiskGeometry g;
  m.Geometry(&g);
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
    // 3001 is no multiple of the 1024-byte cluster, so each later append starts inside a partly
    // filled cluster and has to continue it before taking new ones.
    std::string part = Pattern(3001, cycle);
    uint32_t put = 0;
    ASSERT_TRUE(Append(disk, {"A.BIN"}, part, &put).ok());
    EXPECT_EQ(put, part.size());
    all += part;
  }
  ASSERT_TRUE(disk.Open({"A.BIN"}, true, &f).ok());
  // The time is set before the last write, so the checks below show that neither that write nor
  // Close replaces it.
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
  // 5 * 3001 + 3 = 15008 bytes round up to 15 clusters of 1024, which leaves 698 of the 713 free.
  EXPECT_EQ(FreeClusters(disk), 713u - (all.size() + 1023) / 1024);
  // 720K: FATs of 3 sectors at sectors 1 and 4.
  const std::vector<uint8_t>& bytes = m.device->bytes();
  EXPECT_EQ(std::memcmp(&bytes[512], &bytes[4 * 512], 3 * 512), 0);
}

TEST(FatMedium, FullDiskStoresWhatFitsAndSucceeds) {
  fat_test::MemoryMedium m = Fresh("160K");
  Medium& disk = *m.medium;
  std::string data = Pattern(200000, 3);
  // Of the 200000 bytes only 313 * 512 = 160256 fit. The write stores those and reports the count
  // instead of failing.
  EXPECT_EQ(WriteFile(disk, {"BIG.BIN"}, data), 313u * 512);
  EXPECT_EQ(FreeClusters(disk), 0u);
  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"BIG.BIN"}, &back).ok());
  EXPECT_EQ(back, data.substr(0, 313 * 512));
  // Creating a file needs only a root entry, so the name appears with size 0 although no byte
  // could be stored. A directory needs a cluster of its own, so MakeDir below is refused.
  EXPECT_EQ(WriteFile(disk, {"MORE.BIN"}, "x"), 0u);
  machine::DirEntry e;
  ASSERT_TRUE(disk.Stat({"MORE.BIN"}, &e).ok());
  EXPECT_EQ(e.size, 0u);
  ExpectStatus(disk.MakeDir({"SUB"}), Status::Fail(DosError::kAccessDenied));
  EXPECT_EQ(m.device->bytes().size(), 320u * 512);
}

TEST(FatMedium, SizeChangesFreeClustersAndNeverExposeOldData) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  const uint32_t empty = FreeClusters(disk);
  // 10000 bytes take 20 clusters of 512. Filling them with X makes old data easy to recognise if a
  // later file shows it.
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
  // Cutting 2000 bytes to 10 leaves one of the four clusters in use. The rest of that cluster
  // still lies within reach of the next write, so its old Y bytes must not come back.
  EXPECT_EQ(f->Size(), 10u);
  EXPECT_EQ(FreeClusters(disk), empty - 1);
  // Writing one byte at 1500 makes the size 1501 and leaves a gap from 10 to 1499, which must read
  // as zeros.
  ASSERT_TRUE(f->Write(1500, reinterpret_cast<const uint8_t*>("Z"), 1, &put).ok());
  // With no data this only moves the end, from 1501 to 3000. The added 1499 bytes must read as
  // zeros too.
  ASSERT_TRUE(f->Write(3000, nullptr, 0, &put).ok());
  ASSERT_TRUE(f->Close().ok());

  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"F.BIN"}, &back).ok());
  std::string want = std::string(10, 'Y') + std::string(1490, '\0') + "Z" + std::string(1499, '\0');
  EXPECT_EQ(back, want);
  // 3000 bytes round up to 6 clusters.
  EXPECT_EQ(FreeClusters(disk), empty - 6);
}

TEST(FatMedium, SearchesReturnDirectoryOrderWithoutDotEntries) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  for (const char* name : {"ZED", "ALPHA.TXT", "MID.C"}) WriteFile(disk, {name}, name);
  ASSERT_TRUE(disk.MakeDir({"SUB"}).ok());
  ASSERT_TRUE(disk.MakeDir({"SUB", "DEEP"}).ok());
  EXPECT_EQ(Names(disk, {}), (std::vector<std::string>{"ZED", "ALPHA.TXT", "MID.C", "SUB"}));

  // 16 entries to a cluster: the subdirectory grows to four clusters.
  std::vector<std::string> want{"DEEP"};
  // The names count down from F100 to F51, so a listing that sorted them would differ from the
  // order they were created in.
  for (int i = 0; i < 50; ++i) {
    std::string name = "F" + std::to_string(100 - i) + ".DAT";
    ASSERT_EQ(WriteFile(disk, {"SUB", name}, name), name.size()) << name;
    want.push_back(name);
  }
  EXPECT_EQ(Names(disk, {"SUB"}), want);
  std::string back;
  // F51.DAT is the last entry made. After the two dot entries, DEEP and 49 files it has index 52,
  // which lies in the fourth cluster, so the look-up has to follow the chain to its end.
  ASSERT_TRUE(ReadFile(disk, {"SUB", "F51.DAT"}, &back).ok());
  EXPECT_EQ(back, "F51.DAT");
  EXPECT_EQ(Names(disk, {"SUB", "DEEP"}), std::vector<std::string>{});

  machine::DirEntry e;
  // The empty path means the root, which has no entry of its own; it is reported with an empty
  // name and the directory attribute.
  ASSERT_TRUE(disk.Stat({}, &e).ok());
  EXPECT_EQ(e.name, "");
  EXPECT_EQ(e.attr, machine::kAttrDirectory);
  ASSERT_TRUE(disk.Stat({"SUB", "DEEP"}, &e).ok());
  EXPECT_EQ(e.attr, machine::kAttrDirectory);
  EXPECT_EQ(e.size, 0u);
}

TEST(FatMedium, PathAndAccessErrors) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  WriteFile(disk, {"FILE.TXT"}, "text");
  WriteFile(disk, {"RO.TXT"}, "keep", machine::kAttrReadOnly);
  ASSERT_TRUE(disk.MakeDir({"DIR"}).ok());
  std::unique_ptr<MediumFile> f;
  std::vector<machine::DirEntry> list;
  // A parent that is missing or is not a directory gives path not found, while a missing last name
  // gives file not found. A target of the wrong kind, one that already exists or one that is
  // read-only gives access denied.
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
         Status st = disk.Open({"FILE.TXT"}, false, &f);
         uint32_t put = 0;
         return st.ok() ? f->Write(0, reinterpret_cast<const uint8_t*>("x"), 1, &put) : st;
       },
       kDenied},
  };
  // The operations run here, not when the table is built, and one after another on the same disk.
  // A case that wrongly changed something could therefore upset the ones after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectStatus(c.op(), c.want);
  }
  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"RO.TXT"}, &back).ok());
  EXPECT_EQ(back, "keep");
}

TEST(FatMedium, FullRootRefusesNewEntries) {
  fat_test::MemoryMedium m = Fresh("160K");
  Medium& disk = *m.medium;
  // The 160K root has 64 slots. One-byte files use up the slots but only 64 of the 313 clusters,
  // so the refusals below come from the full root and not from a full disk.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(WriteFile(disk, {"F" + std::to_string(i)}, "x"), 1u);
  std::unique_ptr<MediumFile> f;
  ExpectStatus(disk.Create({"ONEMORE"}, 0, &f), Status::Fail(DosError::kAccessDenied));
  ExpectStatus(disk.MakeDir({"DIR"}), Status::Fail(DosError::kAccessDenied));
  // A label is stored as a root entry too, so it needs a free slot like any file.
  ExpectStatus(disk.SetLabel("TARN1      "), Status::Fail(DosError::kAccessDenied));
  EXPECT_EQ(Names(disk, {}).size(), 64u);
}

TEST(FatMedium, LabelIsARootEntryKeptInStepWithTheBootSector) {
  fat_test::MemoryMedium m = Fresh("720K");
  Medium& disk = *m.medium;
  auto bootLabel = [&] {
    return std::string(reinterpret_cast<const char*>(&m.device->bytes()[0x2B]), 11);
  };
  auto labelEntries = [&] {
    int n = 0;
    // On 720K the root follows the boot sector and two FATs of 3 sectors, so it starts at sector
    // 7, with 112 slots. Deleted and empty slots are skipped, and the attribute must be exactly
    // the volume bit.
    for (size_t i = 0; i < 112; ++i) {
      const uint8_t* p = &m.device->bytes()[7 * 512 + i * 32];
      n += p[0] != 0xE5 && p[0] != 0 && p[11] == machine::kAttrVolume;
    }
    return n;
  };
  std::string label;
  // Starts as true so that GetLabel has to clear it for the check to pass.
  bool present = true;
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_FALSE(present);
  WriteFile(disk, {"TARN2"}, "a file named like a label");

  ASSERT_TRUE(disk.SetLabel("TARN1").ok());
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_TRUE(present);
  EXPECT_EQ(label, "TARN1      ");
  EXPECT_EQ(bootLabel(), "TARN1      ");
  // The new label has the same 11 bytes as the file TARN2. The old label's entry must be replaced,
  // leaving one label, and the file must keep its 25 bytes and stay listed.
  ASSERT_TRUE(disk.SetLabel("TARN2      ").ok());
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_EQ(label, "TARN2      ");
  EXPECT_EQ(labelEntries(), 1);
  EXPECT_EQ(Names(disk, {}), std::vector<std::string>{"TARN2"});
  machine::DirEntry e;
  ASSERT_TRUE(disk.Stat({"TARN2"}, &e).ok());
  EXPECT_EQ(e.size, 25u);

  ASSERT_TRUE(disk.DeleteLabel().ok());
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_FALSE(present);
  // Deleting the label also resets the copy in the boot sector to the text for an unlabelled disk.
  EXPECT_EQ(bootLabel(), "NO NAME    ");
  ExpectStatus(disk.DeleteLabel(), Status::Fail(DosError::kFileNotFound));
}

TEST(FatMedium, LongNameEntriesNeverMatchNorPassForALabel) {
  std::vector<uint8_t> image = machine::FormatImage(fat_test::Format("1.44M"), 1);
  auto put = [&](size_t slot, const char* name11, uint8_t attr, uint16_t cluster) {
    uint8_t* p = &image[RootSlot(slot)];
    // The long-name pieces contain zero bytes, so a fixed 11 bytes are copied; a string copy would
    // stop at the first zero.
    std::memcpy(p, name11, 11);
    p[11] = attr;
    p[26] = uint8_t(cluster);
  };
  // Long-name entries carry attribute 0Fh, volume bit included.
  put(0, "Ao\0n\0g\0 \0n\0", 0x0F, 0);
  put(1, "LONGNA~1TXT", 0x20, 0);
  put(2, "Bd\0i\0s\0k\0\0\0", 0x0F, 0);
  put(3, "DISK       ", 0x08, 0);
  put(4, "B       TXT", 0x20, 0);
  fat_test::MemoryMedium m = fat_test::Mount(image);
  Medium& disk = *m.medium;
  EXPECT_EQ(Names(disk, {}), (std::vector<std::string>{"LONGNA~1.TXT", "B.TXT"}));
  std::string label;
  bool present = false;
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_EQ(label, "DISK       ");

  // Replacing the label drops its long name too; the new one takes the first free slot.
  ASSERT_TRUE(disk.SetLabel("NEW").ok());
  const std::vector<uint8_t>& b = m.device->bytes();
  // Slots 2 and 3 held the old label's long name and the label itself. Dropping both makes slot 2
  // the first free one, so the new label goes there and slot 3 stays marked as deleted.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[RootSlot(2)]), 11), "NEW        ");
  EXPECT_EQ(b[RootSlot(2) + 11], machine::kAttrVolume);
  EXPECT_EQ(b[RootSlot(3)], 0xE5);
  // The long-name entry in slot 0 belongs to LONGNA~1.TXT and must be left alone when the label's
  // is dropped.
  EXPECT_EQ(b[RootSlot(0) + 11], 0x0F);
  EXPECT_EQ(Names(disk, {}), (std::vector<std::string>{"LONGNA~1.TXT", "B.TXT"}));
}

// A name is found by the entry DOS would list under it: lower-case bytes on
// the disk read as upper case, a leading 05h as E5h, and entries whose bytes
// no DOS name gives are never found, not even by those very bytes.
TEST(FatMedium, NamesAreFoundAsDosListsThem) {
  std::vector<uint8_t> image = machine::FormatImage(fat_test::Format("1.44M"), 1);
  // The literals after a hex escape are split because B and C are hex digits and would otherwise
  // become part of the escape.
  const char* raw[] = {"readme  txt",
                       "\x05"
                       "BC     DAT",
                       "A?      TXT",
                       "AB CD   TXT",
                       "GONE    TXT",
                       "LAST       "};
  for (size_t i = 0; i < std::size(raw); ++i) {
    uint8_t* p = &image[RootSlot(i)];
    std::memcpy(p, raw[i], 11);
    p[11] = 0x20;
    p[28] = uint8_t(i + 1);  // the size tells the entries apart
  }
  // Marks GONE.TXT as deleted by its first byte. Searching for E5h followed by ONE.TXT must not
  // find it, although a live name starting with E5h, stored as 05h, is found.
  image[RootSlot(4)] = 0xE5;
  fat_test::MemoryMedium m = fat_test::Mount(image);
  // Only the bytes on the disk are folded to upper case, not the name asked for: README.TXT finds
  // the lower-case entry, while readme.txt finds nothing. The whole name has to match, so LAS and
  // LAST with a trailing dot fail as well.
  struct Case {
    const char* name;
    uint32_t size;  // 0: not found
  } cases[] = {{"README.TXT", 1},
               {"readme.txt", 0},
               {"\xE5"
                "BC.DAT",
                2},
               {"\x05"
                "BC.DAT",
                0},
               {"A?.TXT", 0},
               {"AB CD.TXT", 0},
               {"GONE.TXT", 0},
               {"\xE5"
                "ONE.TXT",
                0},
               {"LAST", 6},
               {"LAST.", 0},
               {"LAS", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::DirEntry e;
    Status st = m.medium->Stat({c.name}, &e);
    if (c.size == 0) {
      ExpectStatus(st, Status::Fail(DosError::kFileNotFound));
    } else {
      ASSERT_TRUE(st.ok());
      EXPECT_EQ(e.size, c.size);
    }
  }
}

// A handle that has read its file and then lengthens it reads the new part
// through the clusters the write added.
TEST(FatMedium, ReadAfterGrowingWriteFollowsTheLongerChain) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  // Another file right behind it, so the chain cannot go on in a straight line.
  ASSERT_EQ(WriteFile(disk, {"A.BIN"}, Pattern(700, 1)), 700u);
  // A.BIN's 700 bytes take two clusters and this file takes the next one.
  ASSERT_EQ(WriteFile(disk, {"B.BIN"}, Pattern(100, 2)), 100u);
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Open({"A.BIN"}, true, &f).ok());
  std::string back(700, '\0');
  uint32_t got = 0;
  // Reading first makes the handle go through the chain while it is still two clusters long. If it
  // kept anything from that walk, the read after the write would show whether it was brought up to
  // date.
  ASSERT_TRUE(f->Read(0, reinterpret_cast<uint8_t*>(back.data()), 700, &got).ok());
  std::string more = Pattern(1500, 3);
  uint32_t put = 0;
  // The first 324 bytes fill up the second cluster; the rest needs three more, for 2200 bytes in
  // five clusters.
  ASSERT_TRUE(f->Write(700, reinterpret_cast<const uint8_t*>(more.data()), 1500, &put).ok());
  ASSERT_EQ(put, 1500u);
  back.assign(2200, '\0');
  ASSERT_TRUE(f->Read(0, reinterpret_cast<uint8_t*>(back.data()), 2200, &got).ok());
  EXPECT_EQ(got, 2200u);
  EXPECT_EQ(back, Pattern(700, 1) + more);
  ASSERT_TRUE(f->Close().ok());
  // The growing file had to go around B.BIN, whose bytes must be unchanged.
  ASSERT_TRUE(ReadFile(disk, {"B.BIN"}, &back).ok());
  EXPECT_EQ(back, Pattern(100, 2));
}

TEST(FatMedium, WriteProtectedDiskRaisesTheErrorAndKeepsItsBytes) {
  fat_test::MemoryMedium rw = Fresh("360K");
  WriteFile(*rw.medium, {"A.TXT"}, "alpha");
  rw.medium->MakeDir({"DIR"});
  rw.medium->SetLabel("SOURCE");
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
  // Write access is granted at open, and the protection is reported by each write instead,
  // including the empty one that would cut the file to nothing.
  ASSERT_TRUE(disk.Open({"A.TXT"}, true, &f).ok());
  uint32_t put = 0;
  ExpectStatus(f->Write(0, reinterpret_cast<const uint8_t*>("x"), 1, &put), kProtected);
  ExpectStatus(f->Write(0, nullptr, 0, &put), kProtected);
  // Setting the time succeeds because it is only noted in the handle; the error appears when Close
  // tries to store it.
  ASSERT_TRUE(f->SetTime(1, 1).ok());
  ExpectStatus(f->Close(), kProtected);
  ASSERT_TRUE(disk.Open({"A.TXT"}, false, &f).ok());
  EXPECT_TRUE(f->Close().ok());
  EXPECT_EQ(m.device->writes(), 0);
  // Neither the refused calls nor the reads may alter a byte of the image.
  EXPECT_EQ(m.device->bytes(), before);
}

// DATA.BIN in clusters 2-4 (1536 bytes), B.BIN in 5, SUB in 6.
std::vector<uint8_t> DamageFixture() {
  fat_test::MemoryMedium m = Fresh("1.44M");
  WriteFile(*m.medium, {"DATA.BIN"}, Pattern(1536, 1));
  WriteFile(*m.medium, {"B.BIN"}, Pattern(512, 2));
  m.medium->MakeDir({"SUB"});
  WriteFile(*m.medium, {"SUB", "X"}, "x");
  // Returns a copy, so each damage case starts from the same sound image and the medium used to
  // build it is gone.
  return m.device->bytes();
}

TEST(FatMedium, DamageMetLaterReadsAsADiskErrorAndWritesStayInside) {
  auto setStart = [](std::vector<uint8_t>& b, size_t slot, uint16_t c) {
    fat_test::Put16(b, RootSlot(slot) + 26, c);
  };
  auto setSize = [](std::vector<uint8_t>& b, size_t slot, uint16_t size) {
    fat_test::Put16(b, RootSlot(slot) + 28, size);
  };
  const Status kOk = Status::Ok();
  const Status kNotFound = Status::Hard(Critical::kSectorNotFound);
  const Status kFailure = Status::Hard(Critical::kGeneralFailure);
  // Each damage edits the raw image before the mount, and read is the status expected from reading
  // DATA.BIN. A chain of 2, 3, 2 would supply enough clusters for 1536 bytes, so that failure
  // comes from the loop itself. A size of 4000 needs eight clusters where the chain has three. The
  // cut image ends 100 bytes into cluster 4, the file's last.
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
    size_t size = image.size();
    fat_test::MemoryMedium m = fat_test::Mount(image);
    ASSERT_NE(m.medium, nullptr);
    std::string back;
    ExpectStatus(ReadFile(*m.medium, {"DATA.BIN"}, &back), c.read);
    if (c.read.ok()) {
      // Compared only as far as was read, because the case with size 600 returns 600 bytes of the
      // longer chain.
      EXPECT_EQ(back, Pattern(1536, 1).substr(0, back.size()));
    }
    uint32_t put = 0;
    Append(*m.medium, {"DATA.BIN"}, Pattern(3000, 9), &put);
    // In the shared case B.BIN starts at cluster 3, so growing it runs along DATA.BIN's chain.
    Append(*m.medium, {"B.BIN"}, Pattern(3000, 9), &put);
    // The bound is the full disk size, since the image that was cut short may be filled up again
    // by the writes.
    EXPECT_LE(m.device->bytes().size(), std::max<size_t>(size, 2880 * 512));
  }
}

TEST(FatMedium, DamagedSubdirectoryReadsAsADiskError) {
  std::vector<uint8_t> image = DamageFixture();
  fat_test::Put16(image, RootSlot(2) + 26, 4000);
  fat_test::MemoryMedium m = fat_test::Mount(image);
  std::vector<machine::DirEntry> list;
  ExpectStatus(m.medium->List({"SUB"}, &list), Status::Hard(Critical::kSectorNotFound));
  std::unique_ptr<MediumFile> f;
  ExpectStatus(m.medium->Create({"SUB", "Y"}, 0, &f), Status::Hard(Critical::kSectorNotFound));
  // 4000 was a cluster number outside the disk; 0 names no cluster a directory could start at, and
  // gives the general failure instead.
  fat_test::Put16(image, RootSlot(2) + 26, 0);
  m = fat_test::Mount(image);
  ExpectStatus(m.medium->List({"SUB"}, &list), Status::Hard(Critical::kGeneralFailure));
}

}  // namespace

// The volume keeps the directory it read last; what the medium lists after
// every kind of change is what a fresh mount of the same bytes reads.
TEST(FatMedium, KeptDirectoriesListAsTheDiskReads) {
  fat_test::MemoryMedium m = Fresh();
  Medium& disk = *m.medium;
  auto Listing = [](Medium& medium, const DosPath& dir) {
    std::vector<machine::DirEntry> entries;
    // List fills the entries before the loop reads them, and a failure becomes part of the text,
    // so an error on one medium and an empty listing on the other do not compare as equal.
    std::string text = medium.List(dir, &entries).ok() ? "" : "<error>";
    for (const machine::DirEntry& e : entries)
      text += e.name + " " + std::to_string(e.size) + " " + std::to_string(e.attr) + " " +
              std::to_string(e.date) + " " + std::to_string(e.time) + "\n";
    return text;
  };
  auto SameAsDisk = [&](const char* step) {
    SCOPED_TRACE(step);
    // The fresh mount has read nothing yet, so its listing comes from the bytes alone and shows up
    // any kept entry that has gone stale.
    fat_test::MemoryMedium fresh = fat_test::Mount(m.device->bytes());
    // The first two steps run before SUB exists; both sides must then report an error for it.
    for (const DosPath& dir : {DosPath{}, DosPath{"SUB"}})
      EXPECT_EQ(Listing(disk, dir), Listing(*fresh.medium, dir));
  };
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Create({"A.TXT"}, 0, &f).ok());
  // The new entry must already be on the disk and in the listing while the handle is open.
  SameAsDisk("created, still open");
  ASSERT_TRUE(f->SetTime(0x1C6F, 0x528F).ok());
  uint32_t put = 0;
  ASSERT_TRUE(f->Write(0, reinterpret_cast<const uint8_t*>("hello"), 5, &put).ok());
  ASSERT_TRUE(f->Close().ok());
  SameAsDisk("written, timed and closed");
  ASSERT_TRUE(disk.MakeDir({"SUB"}).ok());
  // More entries than one cluster of the subdirectory holds, so its chain grows.
  for (int i = 0; i < 20; ++i) {
    std::string name = "F" + std::to_string(i);
    ASSERT_EQ(WriteFile(disk, {"SUB", name}, std::string(size_t(i) * 100, 'x')), uint32_t(i) * 100);
  }
  SameAsDisk("a grown subdirectory");
  // Creating over F3 cuts it from 300 bytes to 0 in SUB, and the label then adds an entry to the
  // root, so both directories change before the last comparison.
  ASSERT_TRUE(disk.Create({"SUB", "F3"}, 0, &f).ok());
  ASSERT_TRUE(f->Close().ok());
  ASSERT_TRUE(disk.SetLabel("TARN1").ok());
  SameAsDisk("truncated and labelled");
}
