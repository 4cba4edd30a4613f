// Directories on a FAT medium: listing order, how names and labels are found
// among the entries, a full root, and the directory the volume keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/media/fat_layout.h"
#include "machine/media/medium.h"
#include "tests/machine/fat_medium_fixture.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::ExpectStatus;
using fat_test::Fresh;
using fat_test::Names;
using fat_test::ReadFile;
using fat_test::RootSlot;
using fat_test::WriteFile;
using machine::DosError;
using machine::DosPath;
using machine::Medium;
using machine::MediumFile;
using machine::Status;

TEST(FatMedium, SearchesReturnDirectoryOrderWithoutDotEntries) {
  fat_test::MemoryMedium m = Fresh("1.44M");
  Medium& disk = *m.medium;
  for (const char* name : {"ZED", "ALPHA.TXT", "MID.C"}) WriteFile(disk, {name}, name);
  ASSERT_TRUE(disk.MakeDir({"SUB"}).ok());
  ASSERT_TRUE(disk.MakeDir({"SUB", "DEEP"}).ok());
  EXPECT_EQ(Names(disk, {}), (std::vector<std::string>{"ZED", "ALPHA.TXT", "MID.C", "SUB"}));

  // 16 entries to a cluster: the subdirectory grows to four clusters.
  std::vector<std::string> want{"DEEP"};
  for (int i = 0; i < 50; ++i) {
    std::string name = "F" + std::to_string(100 - i) + ".DAT";
    ASSERT_EQ(WriteFile(disk, {"SUB", name}, name), name.size()) << name;
    want.push_back(name);
  }
  EXPECT_EQ(Names(disk, {"SUB"}), want);
  std::string back;
  ASSERT_TRUE(ReadFile(disk, {"SUB", "F51.DAT"}, &back).ok());
  EXPECT_EQ(back, "F51.DAT");
  EXPECT_EQ(Names(disk, {"SUB", "DEEP"}), std::vector<std::string>{});

  machine::DirEntry e;
  ASSERT_TRUE(disk.Stat({}, &e).ok());
  EXPECT_EQ(e.name, "");
  EXPECT_EQ(e.attr, machine::kAttrDirectory);
  ASSERT_TRUE(disk.Stat({"SUB", "DEEP"}, &e).ok());
  EXPECT_EQ(e.attr, machine::kAttrDirectory);
  EXPECT_EQ(e.size, 0u);
}

TEST(FatMedium, FullRootRefusesNewEntries) {
  fat_test::MemoryMedium m = Fresh("160K");
  Medium& disk = *m.medium;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(WriteFile(disk, {"F" + std::to_string(i)}, "x"), 1u);
  std::unique_ptr<MediumFile> f;
  ExpectStatus(disk.Create({"ONEMORE"}, 0, &f), Status::Fail(DosError::kAccessDenied));
  ExpectStatus(disk.MakeDir({"DIR"}), Status::Fail(DosError::kAccessDenied));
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
    for (size_t i = 0; i < 112; ++i) {
      const uint8_t* p = &m.device->bytes()[7 * 512 + i * 32];
      n += p[0] != 0xE5 && p[0] != 0 && p[11] == machine::kAttrVolume;
    }
    return n;
  };
  std::string label;
  bool present = true;
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_FALSE(present);
  WriteFile(disk, {"TARN2"}, "a file named like a label");

  ASSERT_TRUE(disk.SetLabel("TARN1").ok());
  ASSERT_TRUE(disk.GetLabel(&label, &present).ok());
  EXPECT_TRUE(present);
  EXPECT_EQ(label, "TARN1      ");
  EXPECT_EQ(bootLabel(), "TARN1      ");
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
  EXPECT_EQ(bootLabel(), "NO NAME    ");
  ExpectStatus(disk.DeleteLabel(), Status::Fail(DosError::kFileNotFound));
}

TEST(FatMedium, LongNameEntriesNeverMatchNorPassForALabel) {
  std::vector<uint8_t> image = machine::FormatImage(fat_test::Format("1.44M"), 1);
  auto put = [&](size_t slot, const char* name11, uint8_t attr, uint16_t cluster) {
    uint8_t* p = &image[RootSlot(slot)];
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
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[RootSlot(2)]), 11), "NEW        ");
  EXPECT_EQ(b[RootSlot(2) + 11], machine::kAttrVolume);
  EXPECT_EQ(b[RootSlot(3)], 0xE5);
  EXPECT_EQ(b[RootSlot(0) + 11], 0x0F);
  EXPECT_EQ(Names(disk, {}), (std::vector<std::string>{"LONGNA~1.TXT", "B.TXT"}));
}

// A name is found by the entry DOS would list under it: lower-case bytes on
// the disk read as upper case, a leading 05h as E5h, and entries whose bytes
// no DOS name gives are never found, not even by those very bytes.
TEST(FatMedium, NamesAreFoundAsDosListsThem) {
  std::vector<uint8_t> image = machine::FormatImage(fat_test::Format("1.44M"), 1);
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
  image[RootSlot(4)] = 0xE5;
  fat_test::MemoryMedium m = fat_test::Mount(image);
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

// What the medium shows of some directories and names: each listing, and
// what a look-up of each name finds.
std::string View(Medium& medium, const std::vector<DosPath>& dirs,
                 const std::vector<DosPath>& names = {}) {
  std::string text;
  auto status = [](const Status& st) {
    return "<" + std::to_string(int(st.error)) + "/" + std::to_string(st.critical) + ">\n";
  };
  for (const DosPath& dir : dirs) {
    std::vector<machine::DirEntry> entries;
    Status st = medium.List(dir, &entries);
    for (const machine::DirEntry& e : entries)
      text += e.name + " " + std::to_string(e.size) + " " + std::to_string(e.attr) + " " +
              std::to_string(e.date) + " " + std::to_string(e.time) + "\n";
    text += status(st);
  }
  for (const DosPath& name : names) {
    machine::DirEntry e;
    Status st = medium.Stat(name, &e);
    text += name.back() + " " + std::to_string(e.size) + " " + status(st);
  }
  return text;
}

// The volume keeps every directory it has read; what the medium shows is
// always what a fresh mount of the same bytes reads.
void ExpectAsTheDiskReads(fat_test::MemoryMedium& m, const char* step,
                          const std::vector<DosPath>& dirs,
                          const std::vector<DosPath>& names = {}) {
  SCOPED_TRACE(step);
  fat_test::MemoryMedium fresh = fat_test::Mount(m.device->bytes());
  EXPECT_EQ(View(*m.medium, dirs, names), View(*fresh.medium, dirs, names));
}

TEST(FatMedium, KeptDirectoriesListAsTheDiskReads) {
  fat_test::MemoryMedium m = Fresh();
  Medium& disk = *m.medium;
  const std::vector<DosPath> dirs = {{}, {"SUB"}};
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Create({"A.TXT"}, 0, &f).ok());
  ExpectAsTheDiskReads(m, "created, still open", dirs);
  ASSERT_TRUE(f->SetTime(0x1C6F, 0x528F).ok());
  uint32_t put = 0;
  ASSERT_TRUE(f->Write(0, reinterpret_cast<const uint8_t*>("hello"), 5, &put).ok());
  ASSERT_TRUE(f->Close().ok());
  ExpectAsTheDiskReads(m, "written, timed and closed", dirs);
  ASSERT_TRUE(disk.MakeDir({"SUB"}).ok());
  // More entries than one cluster of the subdirectory holds, so its chain grows.
  for (int i = 0; i < 20; ++i) {
    std::string name = "F" + std::to_string(i);
    ASSERT_EQ(WriteFile(disk, {"SUB", name}, std::string(size_t(i) * 100, 'x')), uint32_t(i) * 100);
  }
  ExpectAsTheDiskReads(m, "a grown subdirectory", dirs);
  ASSERT_TRUE(disk.Create({"SUB", "F3"}, 0, &f).ok());
  ASSERT_TRUE(f->Close().ok());
  ASSERT_TRUE(disk.SetLabel("TARN1").ok());
  ExpectAsTheDiskReads(m, "truncated and labelled", dirs);
}

// A root written by hand: A.TXT twice, a label, B.TXT and C.TXT past the
// end mark with a deleted entry between them, E.TXT past a second end mark.
// New entries take the end marks and the deleted slot in turn, which brings
// the names behind them into reach; a new label takes the old one's slot.
TEST(FatMedium, NewEntriesFillFreeSlotsInOrderAndBringNamesPastThemIntoReach) {
  std::vector<uint8_t> image = machine::FormatImage(fat_test::Format("1.44M"), 1);
  auto put = [&](size_t slot, const char* name11, uint8_t attr, uint8_t size) {
    std::memcpy(&image[RootSlot(slot)], name11, 11);
    image[RootSlot(slot) + 11] = attr;
    image[RootSlot(slot) + 28] = size;
  };
  put(0, "A       TXT", machine::kAttrArchive, 1);
  put(1, "a       txt", machine::kAttrArchive, 2);
  put(2, "OLDLABEL   ", machine::kAttrVolume, 0);
  put(4, "B       TXT", machine::kAttrArchive, 3);
  put(5, "\xE5OLD    TXT", machine::kAttrArchive, 4);
  put(6, "C       TXT", machine::kAttrArchive, 5);
  put(8, "E       TXT", machine::kAttrArchive, 6);
  fat_test::MemoryMedium m = fat_test::Mount(image);
  Medium& disk = *m.medium;
  const std::vector<DosPath> names = {{"A.TXT"}, {"B.TXT"}, {"C.TXT"},
                                      {"D.TXT"}, {"E.TXT"}, {"F.TXT"}};
  auto sizeOf = [&](const char* name) {
    machine::DirEntry e;
    Status st = disk.Stat({name}, &e);
    return st.ok() ? int(e.size) : st.error == DosError::kFileNotFound ? -1 : -2;
  };
  auto slotName = [&](size_t slot) {
    return std::string(reinterpret_cast<const char*>(&m.device->bytes()[RootSlot(slot)]), 11);
  };
  ExpectAsTheDiskReads(m, "as made", {{}}, names);
  EXPECT_EQ(sizeOf("A.TXT"), 1) << "the first of two entries of one name";
  EXPECT_EQ(sizeOf("B.TXT"), -1);

  ASSERT_EQ(WriteFile(disk, {"B.TXT"}, "bb"), 2u);
  EXPECT_EQ(slotName(3), "B       TXT");
  ExpectAsTheDiskReads(m, "the first end mark filled", {{}}, names);
  EXPECT_EQ(sizeOf("B.TXT"), 2) << "the new entry comes first";
  EXPECT_EQ(sizeOf("C.TXT"), 5);
  EXPECT_EQ(sizeOf("E.TXT"), -1);

  ASSERT_EQ(WriteFile(disk, {"D.TXT"}, "d"), 1u);
  ASSERT_EQ(WriteFile(disk, {"F.TXT"}, "f"), 1u);
  EXPECT_EQ(slotName(5), "D       TXT");
  EXPECT_EQ(slotName(7), "F       TXT");
  ExpectAsTheDiskReads(m, "the deleted slot and the second end mark filled", {{}}, names);
  EXPECT_EQ(sizeOf("E.TXT"), 6);

  ASSERT_TRUE(disk.SetLabel("NEW").ok());
  EXPECT_EQ(slotName(2), "NEW        ");
  ExpectAsTheDiskReads(m, "labelled anew", {{}}, names);
}

// DATA.BIN shares the one cluster of SUB (cluster 3, its 16 slots full), as
// a damaged disk may have it: writing the file rewrites the directory's
// entries, and cutting the file breaks the directory's chain; each reads as
// a fresh mount reads it.
TEST(FatMedium, KeptDirectoriesFollowWritesOverThemAndChangesOfTheirChain) {
  fat_test::MemoryMedium made = Fresh("1.44M");
  ASSERT_EQ(WriteFile(*made.medium, {"DATA.BIN"}, "x"), 1u);
  ASSERT_TRUE(made.medium->MakeDir({"SUB"}).ok());
  for (int i = 0; i < 14; ++i)
    ASSERT_EQ(WriteFile(*made.medium, {"SUB", "F" + std::to_string(i)}, ""), 0u);
  std::vector<uint8_t> image = made.device->bytes();
  fat_test::Put16(image, RootSlot(0) + 26, 3);
  fat_test::MemoryMedium m = fat_test::Mount(image);
  Medium& disk = *m.medium;
  const std::vector<DosPath> dirs = {{}, {"SUB"}};
  const std::vector<DosPath> names = {{"SUB", "F0"}, {"SUB", "NEW.TXT"}, {"SUB", "MISSING"}};
  ExpectAsTheDiskReads(m, "as made", dirs, names);

  // The file's bytes, written over the directory: first a second F0 of 9
  // bytes in F7's slot, then the first F0 renamed NEW.TXT.
  std::string cluster(reinterpret_cast<const char*>(&image[fat_test::kData + 512]), 512);
  auto rewrite = [&](const char* step) {
    std::unique_ptr<MediumFile> f;
    uint32_t put = 0;
    ASSERT_TRUE(disk.Open({"DATA.BIN"}, true, &f).ok());
    ASSERT_TRUE(f->Write(1, reinterpret_cast<const uint8_t*>(cluster.data()) + 1, 511, &put).ok());
    ASSERT_TRUE(f->Close().ok());
    ExpectAsTheDiskReads(m, step, dirs, names);
  };
  cluster.replace(9 * 32, 11, "F0         ");
  cluster[9 * 32 + 28] = 9;
  rewrite("a second F0");
  cluster.replace(2 * 32, 11, "NEW     TXT");
  rewrite("the first F0 renamed");
  machine::DirEntry e;
  ASSERT_TRUE(disk.Stat({"SUB", "F0"}, &e).ok());
  EXPECT_EQ(e.size, 9u);
  ASSERT_TRUE(disk.Stat({"SUB", "NEW.TXT"}, &e).ok());
  ExpectStatus(disk.Stat({"SUB", "MISSING"}, &e), Status::Fail(DosError::kFileNotFound));

  // Truncated to nothing, the file frees the cluster: a search past it meets the break.
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(disk.Create({"DATA.BIN"}, 0, &f).ok());
  ASSERT_TRUE(f->Close().ok());
  ExpectAsTheDiskReads(m, "its cluster freed", dirs, names);
  ExpectStatus(disk.Stat({"SUB", "MISSING"}, &e), Status::Hard(machine::Critical::kGeneralFailure));
}

// A device that counts the bytes read from it.
class CountingDevice : public machine::MemoryDevice {
 public:
  using MemoryDevice::MemoryDevice;
  Status Read(uint64_t offset, uint8_t* dst, size_t len) override {
    bytesRead += len;
    return MemoryDevice::Read(offset, dst, len);
  }
  uint64_t bytesRead = 0;
};

// Files made one after another in a large directory read nothing of it
// again: each look-up and each new entry costs the same however many
// entries stand before it.
TEST(FatMedium, ALargeDirectoryIsReadOnce) {
  auto device =
      std::make_unique<CountingDevice>(machine::FormatImage(fat_test::Format("1.44M"), 1));
  CountingDevice* counted = device.get();
  std::string error;
  fat_test::MemoryMedium m;
  m.device = counted;
  m.medium = machine::MountFatMedium(std::move(device), "count.img", &error);
  ASSERT_NE(m.medium, nullptr) << error;
  Medium& disk = *m.medium;
  ASSERT_TRUE(disk.MakeDir({"SUB"}).ok());
  ASSERT_TRUE(disk.MakeDir({"SUB", "INNER"}).ok());
  uint64_t before = counted->bytesRead;
  std::vector<DosPath> names;
  for (int i = 0; i < 1000; ++i) {
    DosPath path = {"SUB", "F" + std::to_string(i) + ".DAT"};
    machine::DirEntry e;
    ExpectStatus(disk.Stat(path, &e), Status::Fail(DosError::kFileNotFound));
    ASSERT_EQ(WriteFile(disk, path, "x"), 1u) << path.back();
    ASSERT_TRUE(disk.Stat({"SUB", "INNER"}, &e).ok());
    if (i % 97 == 0) names.push_back(path);
  }
  EXPECT_EQ(counted->bytesRead, before);
  ExpectAsTheDiskReads(m, "a thousand files", {{"SUB"}, {"SUB", "INNER"}}, names);
}

}  // namespace
