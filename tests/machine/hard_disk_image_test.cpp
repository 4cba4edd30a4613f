// Hard-disk images: the layout of new ones, their partition tables, and the
// damage that refuses an image before the program sees it.
#include "machine/media/hard_disk_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/little_endian.h"
#include "machine/media/fat_image.h"
#include "support/test_machine.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::RunTool;
using machine::DiskGeometry;
using machine::FatLayout;
using machine::HardDiskPlan;
using machine::Medium;
using testing_support::TempDir;

// The multiplications below are done in 64 bits because the constant is uint64_t; 2048 * kM is
// 2^31, which would already overflow an int.
constexpr uint64_t kM = 1 << 20;

// Single quotes keep the shell from splitting or expanding a path in the RunTool commands. This
// holds only for strings that contain no single quote themselves.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// The bytes of an image whose partition, from sector 63, has that many sectors.
constexpr uint64_t WithPartitionOf(uint64_t sectors) { return (sectors + 63) * 512; }

// DOS's table: FAT12 in 4K clusters below 32,680 sectors, then FAT16 with
// clusters of 2K below 128 MB, doubling at each doubling of the partition.
TEST(HardDiskPlan, SizesGetTheLayoutDosFormatGives) {
  // bytes is the size of the whole image, so a round size gives a partition 63 sectors short of
  // it. 32 MB is 65536 - 63 = 65473 sectors, still type 04h, while 33 MB is 67521 and gets 06h. In
  // the same way 1024 MB stays just below the 2097152 sectors at which clusters grow to 64
  // sectors.
  struct Case {
    uint64_t bytes;
    unsigned bits;
    uint16_t sectorsPerCluster;
    uint8_t type;
  } cases[] = {
      {1 * kM, 12, 8, 0x01},
      {10 * kM, 12, 8, 0x01},
      {WithPartitionOf(32679), 12, 8, 0x01},
      {WithPartitionOf(32680), 16, 4, 0x04},
      {16 * kM, 16, 4, 0x04},
      {32 * kM, 16, 4, 0x04},
      {33 * kM, 16, 4, 0x06},
      {128 * kM, 16, 4, 0x06},
      {WithPartitionOf(262143), 16, 4, 0x06},
      {WithPartitionOf(262144), 16, 8, 0x06},
      {256 * kM, 16, 8, 0x06},
      {300 * kM, 16, 16, 0x06},
      {512 * kM, 16, 16, 0x06},
      {1000 * kM, 16, 32, 0x06},
      {1024 * kM, 16, 32, 0x06},
      {WithPartitionOf(2097152), 16, 64, 0x06},
      {2048 * kM, 16, 64, 0x06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    HardDiskPlan plan;
    std::string why;
    ASSERT_TRUE(machine::PlanHardDisk(c.bytes, &plan, &why)) << why;
    EXPECT_EQ(plan.volume.fatBits, c.bits);
    EXPECT_EQ(plan.volume.sectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(plan.partition.type, c.type);
    EXPECT_EQ(plan.partition.firstSector, 63u);
    // The sum is widened before adding, so the end of the partition is compared without wrapping.
    EXPECT_LE(uint64_t(plan.partition.firstSector) + plan.partition.sectors, c.bytes / 512);
    // The volume has to record the same count of sectors before it as the partition entry gives as
    // its start.
    EXPECT_EQ(plan.volume.hiddenSectors, 63u);
    EXPECT_EQ(plan.volume.mediaDescriptor, 0xF8);
    // The boot sector it writes parses back to the same FAT type.
    std::vector<uint8_t> area = machine::FormatSystemArea(plan.volume, 1);
    FatLayout l;
    ASSERT_TRUE(machine::ParseBootSector(area.data(), 512, &l, &why)) << why;
    EXPECT_EQ(l.fatBits, c.bits);
    EXPECT_EQ(l.totalSectors, plan.partition.sectors);
    // The area is everything in front of the first data cluster, so writing it at the partition's
    // first sector lays down the whole empty volume.
    EXPECT_EQ(area.size(), size_t(l.dataStart) * 512);
    // Not so long a FAT that whole sectors of it stay unused.
    uint32_t entryBytes = c.bits == 12 ? (l.LastCluster() + 1) * 3 / 2 : (l.LastCluster() + 1) * 2;
    // Entries 0 to LastCluster take 1.5 or 2 bytes each, and all FAT sectors but the last must
    // hold fewer bytes than that. With a last cluster of 4095 in FAT16 the entries need 8192
    // bytes: 16 sectors pass, since 15 * 512 = 7680, and 17 fail, since 16 * 512 is not below
    // 8192.
    EXPECT_LT(uint32_t(l.sectorsPerFat - 1) * 512, entryBytes);
  }
  HardDiskPlan plan;
  std::string why;
  // One byte under the smallest size and one sector over the largest; the first and last cases
  // above show that the limits themselves are accepted.
  EXPECT_FALSE(machine::PlanHardDisk(kM - 1, &plan, &why));
  EXPECT_FALSE(machine::PlanHardDisk(2048 * kM + 512, &plan, &why));
}

TEST(HardDiskImage, NewImagesAreCleanPartitionedFatVolumes) {
  if (!fat_test::HaveTools()) GTEST_SKIP() << "mtools and dosfstools are not installed";
  // One size for each partition type in the plan's table: 01h, 04h and 06h.
  for (uint64_t size : {10 * kM, 32 * kM, 200 * kM}) {
    SCOPED_TRACE(size);
    TempDir dir;
    std::string path = dir.str() + "/disk.img";
    std::string error, out;
    ASSERT_TRUE(machine::CreateHardDiskImage(path, size, machine::HostClock(), &error)) << error;
    // A second creation on the same path must fail, and the size check below shows the first image
    // kept its length.
    EXPECT_FALSE(machine::CreateHardDiskImage(path, size, machine::HostClock(), &error));
    EXPECT_NE(error.find("never overwrites"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(path), size);
    ASSERT_EQ(RunTool("sfdisk --dump " + Q(path), &out), 0) << out;
    EXPECT_NE(out.find("disk.img1 : start=          63, size="), std::string::npos) << out;
    {
      // The inner scope drops this test's reference to the medium before the outside tools read
      // the image file.
      std::shared_ptr<Medium> m = machine::OpenHardDiskImage(path, 0, false, &error);
      ASSERT_NE(m, nullptr) << error;
      // Partition 0 leaves the choice to the opener, and the description names the entry it
      // settled on, counted from 1.
      EXPECT_EQ(m->Describe(), path + ",partition=1");
      ASSERT_TRUE(m->MakeDir({"SUB"}).ok());
      // 200000 bytes fill 49 clusters of 4K or 98 of 2K, so the file reads back whole only if its
      // FAT chain is right.
      EXPECT_EQ(fat_test::WriteFile(*m, {"SUB", "BIG.BIN"}, fat_test::Pattern(200000, 3)), 200000u);
      DiskGeometry g;
      ASSERT_TRUE(m->Geometry(&g).ok());
      EXPECT_EQ(g.mediaDescriptor, 0xF8);
    }
    // 32256 is 63 * 512, the byte offset of the partition; mtools takes it after the @@.
    ASSERT_EQ(RunTool("mtype -i " + Q(path) + "@@32256 ::SUB/BIG.BIN", &out), 0);
    EXPECT_EQ(out, fat_test::Pattern(200000, 3));
    // fsck.fat expects a volume at byte 0, so the partition is copied out first. With -n it only
    // reports and changes nothing.
    ASSERT_EQ(RunTool("dd if=" + Q(path) + " of=" + Q(dir.str() + "/p.img") +
                          " bs=512 skip=63 status=none && fsck.fat -n " + Q(dir.str() + "/p.img"),
                      &out),
              0)
        << out;
    // The second newline must be the last character: exactly two lines of output, with no
    // complaint from fsck.fat between or after them.
    EXPECT_EQ(out.find("\n", out.find("\n") + 1) + 1, out.size()) << out;
  }
}

// At each boundary of the table the image is one the tools read as DOS
// would have formatted it: fsck.fat finds the partition clean, mtools reads
// the cluster size and writes a file into it.
TEST(HardDiskImage, TheClusterTableAtItsBoundariesIsWhatToolsRead) {
  if (!fat_test::HaveTools()) GTEST_SKIP() << "mtools and dosfstools are not installed";
  // The rows come in pairs on either side of a boundary, such as 262143 and 262144, so a limit
  // that is off by one sector fails one of them. The last row of one cluster size is followed by
  // the first of the next.
  struct Case {
    uint64_t sectors;  // of the partition
    const char* fat;
    int sectorsPerCluster;
  } cases[] = {
      {32679, "FAT12", 8},    {32680, "FAT16", 4},    {262143, "FAT16", 4},
      {262144, "FAT16", 8},   {524287, "FAT16", 8},   {524288, "FAT16", 16},
      {1048575, "FAT16", 16}, {1048576, "FAT16", 32}, {2097151, "FAT16", 32},
      {2097152, "FAT16", 64},
  };
  TempDir dir;
  const std::string disk = dir.str() + "/disk.img", part = dir.str() + "/part.img";
  const std::string note = dir.str() + "/note.txt";
  dir.Write("note.txt", "a note\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectors);
    // Creation refuses an existing file, and all cases share one directory, so the previous image
    // has to go first.
    std::filesystem::remove(disk);
    std::string error, out;
    ASSERT_TRUE(machine::CreateHardDiskImage(disk, WithPartitionOf(c.sectors), machine::HostClock(),
                                             &error))
        << error;
    ASSERT_EQ(RunTool("minfo -i " + Q(disk + "@@32256") + " ::", &out), 0) << out;
    EXPECT_NE(out.find("cluster size: " + std::to_string(c.sectorsPerCluster) + " sectors\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("disk type=\"") + c.fat), std::string::npos) << out;
    // The && lets mtype run only if the copy succeeded, so the output compared below is the text
    // read back from the image.
    ASSERT_EQ(RunTool("mcopy -i " + Q(disk + "@@32256") + " " + Q(note) +
                          " ::NOTE.TXT && mtype -i " + Q(disk + "@@32256") + " ::NOTE.TXT",
                      &out),
              0)
        << out;
    EXPECT_EQ(out, "a note\r\n");
    // The partition alone: its system area, then as many sectors as the table gives it.
    ASSERT_EQ(
        RunTool("dd if=" + Q(disk) + " of=" + Q(part) +
                    " bs=512 skip=63 count=2048 status=none && truncate -s " +
                    std::to_string(c.sectors * 512) + " " + Q(part) + " && fsck.fat -n " + Q(part),
                &out),
        0)
        << out;
    // Two lines of output and nothing more, as in the test above.
    EXPECT_EQ(out.find("\n", out.find("\n") + 1) + 1, out.size()) << out;
  }
}

// A 10 MB disk with partition 1 formatted FAT12 from sector 63 to 8 MB; the
// other entries as a case sets them.
std::vector<uint8_t> PartitionedDisk() {
  HardDiskPlan plan;
  std::string why;
  // Planned for 8 MB, partition 1 covers sectors 63 to 16383. Sectors 16384 to 20479 of the 10 MB
  // disk stay free for entries that must not overlap it.
  machine::PlanHardDisk(8 * kM, &plan, &why);
  std::vector<uint8_t> disk(10 * kM, 0);
  // Nothing else here writes to sector 0, so this call also supplies the mark at its end that one
  // of the damage cases removes.
  machine::WritePartitionEntry(disk.data(), 0, plan.partition);
  std::vector<uint8_t> area = machine::FormatSystemArea(plan.volume, 1);
  std::memcpy(disk.data() + 63 * 512, area.data(), area.size());
  return disk;
}

// index counts from 0, while the opener and its messages count partitions from 1. It must stay
// within 0 to 3, or the write runs over the mark at byte 510. Only the type, first sector and
// sector count change; the entry's other bytes keep their values.
void SetEntry(std::vector<uint8_t>& d, int index, uint8_t type, uint32_t first, uint32_t n) {
  uint8_t* e = d.data() + 0x1BE + 16 * index;
  e[4] = type;
  machine::Put32(e + 8, first);
  machine::Put32(e + 12, n);
}

TEST(HardDiskImage, DamagedPartitionTablesAreRefused) {
  // partition goes to the opener, with 0 meaning no particular entry, and why is a piece of text
  // the refusal must contain.
  struct Case {
    const char* name;
    int partition;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
  };
  // The disk's size in sectors, 20480. An entry of 11 sectors from end - 10 therefore runs just
  // one sector too far.
  const uint32_t end = 10 * 2048;
  const Case cases[] = {
      {"entry past the end", 0, [&](auto& d) { SetEntry(d, 0, 0x01, 63, end); }, "past the end"},
      {"second entry past the end", 0, [&](auto& d) { SetEntry(d, 1, 0x06, end - 10, 11); },
       "partition 2 reaches past the end"},
      {"overlapping entries", 0, [](auto& d) { SetEntry(d, 1, 0x06, 1000, 100); }, "overlaps"},
      {"zero-sized entry", 0, [](auto& d) { SetEntry(d, 2, 0x06, 5000, 0); }, "no sectors"},
      {"entry in the table's sector", 0, [](auto& d) { SetEntry(d, 0, 0x01, 0, 100); },
       "partition table"},
      {"no partition mark", 0, [](auto& d) { d[511] = 0; }, "neither"},
      {"no FAT partition", 0, [](auto& d) { d[0x1BE + 4] = 0x83; }, "no FAT12 or FAT16"},
      {"chosen entry unused", 3, [](auto&) {}, "partition 3 is unused"},
      {"chosen entry not FAT", 2, [&](auto& d) { SetEntry(d, 1, 0x83, 17000, 400); }, "83h"},
      {"FAT16 type holding FAT12 clusters", 0, [](auto& d) { d[0x1BE + 4] = 0x06; }, "FAT16 type"},
      {"FAT12 type holding FAT16 clusters", 0,
       [](auto& d) {
         // A 32 MB plan supplies a FAT16 volume, which is then shrunk to partition 1's 16321
         // sectors. At 2 sectors a cluster that leaves about 8,100 clusters, too many for FAT12,
         // and 40 FAT sectors hold 10240 entries, enough for them. The table entry still says 01h.
         HardDiskPlan plan;
         std::string why;
         machine::PlanHardDisk(32 * kM, &plan, &why);
         plan.volume.totalSectors = 8 * 2048 - 63;
         plan.volume.sectorsPerCluster = 2;
         plan.volume.sectorsPerFat = 40;
         std::vector<uint8_t> area = machine::FormatSystemArea(plan.volume, 1);
         // The type string would give it away first; keep it silent.
         area[0x26] = 0;
         std::memcpy(d.data() + 63 * 512, area.data(), area.size());
       },
       "FAT12 type"},
      {"volume larger than its partition", 0, [](auto& d) { SetEntry(d, 0, 0x01, 63, 10000); },
       "larger than"},
      {"partition without a boot sector", 0,
       [](auto& d) { std::memset(d.data() + 63 * 512, 0, 512); }, "no usable FAT volume"},
      {"FAT16 boot sector damaged", 0,
       [](auto& d) { machine::Put16(d.data() + 63 * 512 + 0x0B, 0); }, "bytes per sector"},
  };
  TempDir dir;
  std::string sound = dir.str() + "/sound.img";
  std::vector<uint8_t> disk = PartitionedDisk();
  dir.Write("sound.img", std::string(disk.begin(), disk.end()));
  std::string error;
  // The undamaged disk must open both ways first; otherwise the refusals below could come from the
  // base image and not from the damage.
  ASSERT_NE(machine::OpenHardDiskImage(sound, 0, true, &error), nullptr) << error;
  ASSERT_NE(machine::OpenHardDiskImage(sound, 1, true, &error), nullptr) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh disk, so no damage carries over to the next.
    std::vector<uint8_t> bad = PartitionedDisk();
    c.damage(bad);
    dir.Write("bad.img", std::string(bad.begin(), bad.end()));
    // Without this a message left from the previous case could satisfy the searches below.
    error.clear();
    EXPECT_EQ(machine::OpenHardDiskImage(dir.str() + "/bad.img", c.partition, false, &error),
              nullptr);
    EXPECT_NE(error.find("bad.img"), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

// A FAT volume from the first byte, as a floppy image or a partition cut
// out, still makes a fixed disk: media F8h.
TEST(HardDiskImage, FatFromTheFirstByteIsAFixedDisk) {
  TempDir dir;
  std::vector<uint8_t> floppy = machine::FormatImage(fat_test::Format("1.44M"), 1);
  dir.Write("f.img", std::string(floppy.begin(), floppy.end()));
  std::string error;
  std::shared_ptr<Medium> m = machine::OpenHardDiskImage(dir.str() + "/f.img", 0, false, &error);
  ASSERT_NE(m, nullptr) << error;
  DiskGeometry g;
  ASSERT_TRUE(m->Geometry(&g).ok());
  EXPECT_EQ(g.mediaDescriptor, 0xF8);
  // 2880 sectors less 1 boot sector, 18 of FATs and 14 of root directory leave 2847 clusters of
  // one sector.
  EXPECT_EQ(g.totalClusters, 2847u);
  // Asking for partition 1 by number fails here, because the image has no partition table to find
  // it in.
  EXPECT_EQ(machine::OpenHardDiskImage(dir.str() + "/f.img", 1, false, &error), nullptr);
  // Cut short, as a partitioned image cut inside its partition is refused.
  dir.Write("cut.img", std::string(floppy.begin(), floppy.begin() + 1000 * 512));
  // 1000 of the 2880 sectors are left, 512000 bytes of 1474560, and the message must give both
  // sizes.
  EXPECT_EQ(machine::OpenHardDiskImage(dir.str() + "/cut.img", 0, false, &error), nullptr);
  EXPECT_NE(error.find("cut.img is not a usable hard-disk image: its FAT volume of 1474560 bytes "
                       "reaches past the end of the image (512000 bytes)"),
            std::string::npos)
      << error;
  // The refusal must not have stretched the file to the size its volume claims.
  EXPECT_EQ(dir.Read("cut.img").size(), 512000u);
}

}  // namespace
