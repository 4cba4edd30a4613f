/*
 * Checks the FAT code below the file level: formatting an image, parsing its boot sector, packing
 * FAT entries and following cluster chains. The boot sector tests take a sound image, change a few
 * bytes and expect ParseBootSector and MountFatMedium to agree on the outcome. Other images are
 * built field by field, which reaches layouts the format table lacks. The FatTable tests need no
 * image and work on a zeroed byte vector. Expected numbers are written out by hand, so a changed
 * layout rule shows up as a mismatch.
 */
#include "machine/media/fat_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/media/floppy_format.h"
#include "machine/media/medium.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::Get16;
using fat_test::Put16;
using machine::Critical;
using machine::FatLayout;
using machine::Status;

// An image of any layout: BPB, empty FATs whose first byte is the media byte.
std::vector<uint8_t> BuildImage(uint16_t bps, uint8_t spc, uint16_t reserved, uint8_t fats,
                                uint16_t rootEntries, uint32_t total, uint16_t spf, uint8_t media) {
  // Nothing checks that the arguments fit together, so the caller must pass a FAT length that
  // covers the clusters. The root directory and data area stay zero, which reads as an empty disk.
  std::vector<uint8_t> b(size_t(total) * bps, 0);
  b[0] = 0xEB;
  b[1] = 0x3C;
  b[2] = 0x90;
  Put16(b, 0x0B, bps);
  b[0x0D] = spc;
  Put16(b, 0x0E, reserved);
  b[0x10] = fats;
  Put16(b, 0x11, rootEntries);
  // A count that fits in 16 bits goes to offset 13h. A larger one leaves that field zero and goes
  // to 20h as two words, low word first.
  if (total < 0x10000) {
    Put16(b, 0x13, uint16_t(total));
  } else {
    Put16(b, 0x20, uint16_t(total));
    Put16(b, 0x22, uint16_t(total >> 16));
  }
  b[0x15] = media;
  Put16(b, 0x16, spf);
  for (int i = 0; i < fats; ++i) {
    // The copies follow the reserved sectors back to back. With 1024-byte sectors, 4 reserved and
    // 2 per FAT, the second copy starts at (4 + 2) * 1024 = 6144.
    size_t at = (reserved + size_t(i) * spf) * bps;
    b[at] = media;
    // In a 12-bit FAT these three bytes are entries 0 and 1, which stand for no cluster. Cluster 2
    // starts at the next byte.
    b[at + 1] = b[at + 2] = 0xFF;
  }
  // The signature stays at offset 510 even when sectors are longer than 512 bytes.
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

TEST(FatFormat, EachStandardFormatGetsItsGeometry) {
  for (const machine::FloppyFormat& f : machine::kFloppyFormats) {
    SCOPED_TRACE(std::string(f.name));
    std::vector<uint8_t> image = machine::FormatImage(f, 1);
    ASSERT_EQ(image.size(), size_t(f.totalSectors) * 512);
    FatLayout l;
    std::string why;
    ASSERT_TRUE(machine::ParseBootSector(image.data(), 512, &l, &why)) << why;
    EXPECT_EQ(l.bytesPerSector, 512);
    EXPECT_EQ(l.sectorsPerCluster, f.sectorsPerCluster);
    EXPECT_EQ(l.reservedSectors, 1);
    EXPECT_EQ(l.fatCount, 2);
    EXPECT_EQ(l.rootEntries, f.rootEntries);
    EXPECT_EQ(l.totalSectors, f.totalSectors);
    EXPECT_EQ(l.mediaDescriptor, f.mediaDescriptor);
    EXPECT_EQ(l.sectorsPerFat, f.sectorsPerFat);
    EXPECT_EQ(l.sectorsPerTrack, f.sectorsPerTrack);
    EXPECT_EQ(l.heads, f.heads);
    EXPECT_EQ(l.clusterCount, f.dataClusters);
    EXPECT_TRUE(l.hasLabelField);
    // The label field of the boot sector starts at 2Bh, right after the serial number, and is
    // padded to 11 characters.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[0x2B]), 11), "NO NAME    ");
    EXPECT_EQ(Get16(image, 510), 0xAA55);
    EXPECT_EQ(image[0], 0xEB);
    for (int copy = 0; copy < 2; ++copy) {
      // For 1.44M, with 9 sectors per FAT, the copies start at bytes 512 and 5120. The zero in the
      // fourth byte shows that cluster 2 is free.
      size_t at = (1 + size_t(copy) * f.sectorsPerFat) * 512;
      EXPECT_EQ(image[at], f.mediaDescriptor);
      EXPECT_EQ(image[at + 1], 0xFF);
      EXPECT_EQ(image[at + 2], 0xFF);
      EXPECT_EQ(image[at + 3], 0);
    }
  }
}

TEST(FatBootSector, DamagedParameterBlocksAreRefused) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The 1.44M image has 1 reserved sector, 18 of FAT and 14 of root, so data starts at sector 33.
  // A total of 20 ends before that, and FFF0h root entries alone would need 4095 of the 2880
  // sectors. A FAT of one sector has room for 341 entries where 2849 are needed.
  const Case cases[] = {
      {"zero sectors per cluster", [](auto& b) { b[0x0D] = 0; }},
      {"sectors per cluster not a power of two", [](auto& b) { b[0x0D] = 3; }},
      {"sector size not a power of two", [](auto& b) { Put16(b, 0x0B, 768); }},
      {"sector size zero", [](auto& b) { Put16(b, 0x0B, 0); }},
      {"cluster larger than 64K",
       [](auto& b) {
         // 4096 * 32 makes clusters of 131072 bytes, twice the limit, though each value is a power
         // of two and passes on its own.
         Put16(b, 0x0B, 4096);
         b[0x0D] = 32;
       }},
      {"zero FATs", [](auto& b) { b[0x10] = 0; }},
      {"zero reserved sectors", [](auto& b) { Put16(b, 0x0E, 0); }},
      {"FAT length 0", [](auto& b) { Put16(b, 0x16, 0); }},
      {"no root entries", [](auto& b) { Put16(b, 0x11, 0); }},
      {"root directory past the end", [](auto& b) { Put16(b, 0x11, 0xFFF0); }},
      {"total sectors below the data area", [](auto& b) { Put16(b, 0x13, 20); }},
      {"total sectors zero", [](auto& b) { Put16(b, 0x13, 0); }},
      {"too many clusters for FAT12",
       [](auto& b) {
         // With the 16-bit count zero the 32-bit one applies, and 3 in its high word means 196608
         // sectors. That gives 196575 clusters of one sector.
         Put16(b, 0x13, 0);
         Put16(b, 0x22, 3);
       }},
      {"FAT too short for the clusters", [](auto& b) { Put16(b, 0x16, 1); }},
      {"unknown media descriptor", [](auto& b) { b[0x15] = 0x12; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh image for each row, so one row's damage does not carry over to the next.
    std::vector<uint8_t> image = machine::FormatImage(fat_test::Format("1.44M"), 1);
    c.damage(image);
    FatLayout l;
    std::string why;
    EXPECT_FALSE(machine::ParseBootSector(image.data(), 512, &l, &why));
    EXPECT_FALSE(why.empty());
    std::string error;
    auto device = std::make_unique<machine::MemoryDevice>(image);
    // Mounting must refuse the same bytes, and its message must name the image so that a user can
    // tell which one is meant.
    EXPECT_EQ(machine::MountFatMedium(std::move(device), "bad.img", &error), nullptr);
    EXPECT_NE(error.find("bad.img"), std::string::npos) << error;
  }
}

// A FAT16 boot sector as mkfs.fat writes it, with its type named.
std::vector<uint8_t> Fat16Image() {
  // The system area is 1 + 2 * 32 + 32 = 97 sectors, which leaves (32768 - 97) / 4 = 8167
  // clusters. The FAT has room for 32 * 256 = 8192 entries, enough for the 8169 needed.
  std::vector<uint8_t> b = BuildImage(512, 4, 1, 2, 512, 32768, 32, 0xF8);
  // This mark says that the extended fields follow, among them the type name at 36h.
  b[0x26] = 0x29;
  std::memcpy(b.data() + 0x36, "FAT16   ", 8);
  return b;
}

TEST(FatBootSector, DamagedFat16BootSectorsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
  };
  // Each row breaks one rule of the sound image. A FAT of 31 sectors holds 7936 entries, too few
  // for 8169. With 8000 sectors only 1975 clusters are left, a FAT12 count that contradicts the
  // type name. A total of 90 ends inside the 97 sectors of the system area.
  const Case cases[] = {
      {"FAT too short for the clusters", [](auto& b) { Put16(b, 0x16, 31); }, "too short"},
      {"too many clusters for FAT16",
       [](auto& b) {
         // One sector per cluster and 2 in the high word give 131072 sectors and so 130975
         // clusters, more than 16-bit entries can number.
         b[0x0D] = 1;
         Put16(b, 0x13, 0);
         Put16(b, 0x22, 2);
       },
       "too many for FAT16"},
      {"named FAT16 with the cluster count of FAT12", [](auto& b) { Put16(b, 0x13, 8000); },
       "names FAT16"},
      {"named FAT12 with the cluster count of FAT16",
       [](auto& b) { std::memcpy(b.data() + 0x36, "FAT12   ", 8); }, "names FAT12"},
      {"total sectors below the data area", [](auto& b) { Put16(b, 0x13, 90); }, "before the data"},
  };
  FatLayout l;
  std::string why;
  // The undamaged image has to parse first; otherwise each refusal below could have some other
  // cause.
  std::vector<uint8_t> sound = Fat16Image();
  ASSERT_TRUE(machine::ParseBootSector(sound.data(), 512, &l, &why)) << why;
  EXPECT_EQ(l.fatBits, 16u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = Fat16Image();
    c.damage(image);
    // The string is shared by all rows, so a message left from the row before could satisfy the
    // search.
    why.clear();
    EXPECT_FALSE(machine::ParseBootSector(image.data(), 512, &l, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_FALSE(why.empty());
    std::string error;
    auto device = std::make_unique<machine::MemoryDevice>(image);
    EXPECT_EQ(machine::MountFatMedium(std::move(device), "bad.img", &error), nullptr);
  }
}

TEST(FatBootSector, TruncatedSystemAreaIsRefused) {
  std::vector<uint8_t> full = machine::FormatImage(fat_test::Format("720K"), 1);
  // 720K: FATs in sectors 1-6, root in 7-13, data from 14.
  for (size_t keep : {size_t(0), size_t(40), size_t(512 * 4), size_t(512 * 14 - 1)}) {
    SCOPED_TRACE(keep);
    // The cuts leave nothing, part of the boot sector, the first FAT copy without the second, and
    // a root directory one byte short.
    std::vector<uint8_t> cut(full.begin(), full.begin() + long(keep));
    std::string error;
    auto device = std::make_unique<machine::MemoryDevice>(cut);
    EXPECT_EQ(machine::MountFatMedium(std::move(device), "cut.img", &error), nullptr);
    EXPECT_NE(error.find("cut.img"), std::string::npos);
  }
  // With the system area whole, an image that lacks its entire data area still mounts.
  std::vector<uint8_t> dataCut(full.begin(), full.begin() + 512 * 14);
  EXPECT_NE(fat_test::Mount(dataCut).medium, nullptr);
}

// Layouts no standard format has, as other tools make them, still work.
TEST(FatBootSector, UnusualValidLayoutsMountAndHoldFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    uint32_t clusters;
  };
  // The same disk as the standard one, with its 2880 sectors moved to the 32-bit field. The high
  // word at 22h can stay zero.
  std::vector<uint8_t> wide = machine::FormatImage(fat_test::Format("1.44M"), 1);
  Put16(wide, 0x13, 0);
  Put16(wide, 0x20, 2880);
  // The last column is (total - reserved - FATs - root) / sectors per cluster, rounded down. For
  // the 1024-byte row that is 1232 - 4 - 4 - 2 = 1222. The rows with 4084 and 4085 clusters sit on
  // either side of the line where the count alone turns FAT12 into FAT16.
  const Case cases[] = {
      {"2.88M", BuildImage(512, 2, 1, 2, 240, 5760, 9, 0xF0), 2863},
      {"32-bit total sectors", wide, 2847},
      {"one FAT", BuildImage(512, 1, 1, 1, 112, 1440, 5, 0xF9), 1427},
      {"1024-byte sectors, 4 reserved", BuildImage(1024, 1, 4, 2, 64, 1232, 2, 0xFE), 1222},
      {"large clusters", BuildImage(512, 64, 1, 2, 16, 2880, 1, 0xF8), 44},
      {"FAT12 at its most clusters", BuildImage(512, 1, 1, 2, 512, 4141, 12, 0xF8), 4084},
      {"FAT16 at its fewest clusters", BuildImage(512, 1, 1, 2, 512, 4150, 16, 0xF8), 4085},
      {"FAT16 of 16M", BuildImage(512, 4, 1, 2, 512, 32768, 32, 0xF8), 8167},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fat_test::MemoryMedium m = fat_test::Mount(c.image);
    ASSERT_NE(m.medium, nullptr);
    machine::DiskGeometry g;
    ASSERT_TRUE(m.medium->Geometry(&g).ok());
    EXPECT_EQ(g.totalClusters, c.clusters);
    EXPECT_EQ(g.freeClusters, c.clusters);
    std::string data = fat_test::Pattern(5000, 7), back;
    ASSERT_EQ(fat_test::WriteFile(*m.medium, {"A.BIN"}, data), data.size());
    ASSERT_TRUE(fat_test::ReadFile(*m.medium, {"A.BIN"}, &back).ok());
    EXPECT_EQ(back, data);
    FatLayout l;
    std::string why;
    ASSERT_TRUE(machine::ParseBootSector(m.device->bytes().data(), 512, &l, &why));
    size_t fatBytes = size_t(l.sectorsPerFat) * l.bytesPerSector;
    // After a write the FAT copies must still be identical. The one-FAT row skips the loop, having
    // nothing to compare.
    const uint8_t* first = m.device->bytes().data() + l.FatOffset(0);
    for (uint32_t copy = 1; copy < l.fatCount; ++copy)
      EXPECT_EQ(std::memcmp(first, m.device->bytes().data() + l.FatOffset(copy), fatBytes), 0);
    ASSERT_TRUE(m.medium->Geometry(&g).ok());
    // Rounds up to whole clusters: 5000 bytes take 10 of 512 bytes, 5 of 1024, or a single one of
    // 32K.
    uint32_t used = uint32_t((data.size() + l.ClusterBytes() - 1) / l.ClusterBytes());
    EXPECT_EQ(g.freeClusters, c.clusters - used);
  }
}

TEST(FatTable, EntriesPackIntoTwelveBitsAcrossSectorBoundaries) {
  // The 1.44M FAT: 9 sectors, clusters 2 to 2848.
  machine::FatTable fat(std::vector<uint8_t>(9 * 512, 0), 2848, 512);
  // Entry 2 starts at byte 3 and entry 3 shares byte 4 with it. 0x123 gives 23h and a low half of
  // 1; 0x456 puts its 6 in the high half, making 61h, and then 45h.
  fat.Set(2, 0x123);
  fat.Set(3, 0x456);
  EXPECT_EQ(fat.bytes()[3], 0x23);
  EXPECT_EQ(fat.bytes()[4], 0x61);
  EXPECT_EQ(fat.bytes()[5], 0x45);
  fat.ClearDirty();

  // Cluster 341 sits in bytes 511 and 512: the end of sector 0 and the start of 1.
  fat.Set(340, 0xAAA);
  fat.Set(342, 0x555);
  // The neighbours are set first and the flags cleared, so the dirty sectors seen below come from
  // the write to 341 alone. Entry 340 shares byte 511 with it and must keep its value.
  fat.ClearDirty();
  fat.Set(341, 0xBCD);
  EXPECT_EQ(fat.Get(341), 0xBCD);
  EXPECT_EQ(fat.Get(340), 0xAAA);
  EXPECT_EQ(fat.Get(342), 0x555);
  EXPECT_TRUE(fat.dirtySectors()[0]);
  EXPECT_TRUE(fat.dirtySectors()[1]);
  EXPECT_FALSE(fat.dirtySectors()[2]);

  fat.Set(2848, 0xFFF);
  EXPECT_EQ(fat.Get(2848), 0xFFF);
  EXPECT_EQ(fat.Get(2847), 0);
  // 2849 is one past the last cluster though the bytes have room for it. Reading it gives the bad
  // mark and not the value passed to Set.
  fat.Set(2849, 0x001);
  EXPECT_EQ(fat.Get(2849), fat.Bad());
}

TEST(FatTable, FirstFreeIsTheLowestFreeCluster) {
  machine::FatTable fat(std::vector<uint8_t>(512, 0), 300, 512);
  for (uint32_t c = 2; c <= 10; ++c) fat.Set(c, 0xFFF);
  EXPECT_EQ(fat.FirstFree(), 11u);
  // Taking 11 and then freeing 5 makes the search go back below the cluster it last found.
  fat.Set(11, 0xFFF);
  fat.Set(5, 0);
  EXPECT_EQ(fat.FirstFree(), 5u);
  // Clusters 2 to 300 are 299, and 9 of them are taken: 2 to 4 and 6 to 11.
  EXPECT_EQ(fat.FreeCount(), 300u - 1 - 9);
  for (uint32_t c = 2; c <= 300; ++c) fat.Set(c, 0xFFF);
  // Zero means a full disk, which is unambiguous because cluster numbers start at 2.
  EXPECT_EQ(fat.FirstFree(), 0u);
  EXPECT_EQ(fat.FreeCount(), 0u);
}

TEST(FatTable, SixteenBitEntriesAndTheirMarks) {
  machine::FatTable fat(std::vector<uint8_t>(32 * 512, 0), 8168, 512, 16);
  EXPECT_EQ(fat.FreeCount(), 8167u);
  // Sixteen-bit entries sit at twice their number, low byte first. Entry 2 is at byte 4, and entry
  // 3 keeps the 1Fh of 0x1F00 in byte 7.
  fat.Set(2, 3);
  fat.Set(3, 0x1F00);
  fat.Set(0x1F00, 0xFFF8);
  fat.Set(8168, fat.EndMark());
  EXPECT_EQ(fat.bytes()[4], 3);
  EXPECT_EQ(fat.bytes()[7], 0x1F);
  EXPECT_EQ(fat.Get(8168), 0xFFFF);
  EXPECT_EQ(fat.Get(8169), 0xFFF7);
  EXPECT_EQ(fat.FreeCount(), 8163u);
  // Only the sectors holding entries 2, 3, 1FFFh and 8168 changed.
  std::vector<size_t> dirty;
  // At 256 entries a sector, 2 and 3 fall in sector 0, while 0x1F00 (7936) and 8168 share sector
  // 31.
  for (size_t s = 0; s < fat.dirtySectors().size(); ++s)
    if (fat.dirtySectors()[s]) dirty.push_back(s);
  EXPECT_EQ(dirty, (std::vector<size_t>{0, 31}));
  machine::Chain chain = machine::ReadChain(fat, 2);
  EXPECT_EQ(chain.clusters, (std::vector<uint32_t>{2, 3, 0x1F00}));
  EXPECT_TRUE(chain.end.ok());
  // FFF7h is bad in a 16-bit FAT, FF7h an ordinary cluster number.
  fat.Set(0x1F00, 0xFF7);
  fat.Set(0xFF7, 0xFFF7);
  chain = machine::ReadChain(fat, 2);
  EXPECT_EQ(chain.clusters, (std::vector<uint32_t>{2, 3, 0x1F00, 0xFF7}));
  EXPECT_EQ(chain.end.critical, Status::Hard(Critical::kGeneralFailure).critical);
  // Now the last cluster points back to the first. The chain must stop after listing each cluster
  // once, with the same error as for the bad mark.
  fat.Set(0xFF7, 2);
  chain = machine::ReadChain(fat, 2);
  EXPECT_EQ(chain.clusters, (std::vector<uint32_t>{2, 3, 0x1F00, 0xFF7}));
  EXPECT_EQ(chain.end.critical, Status::Hard(Critical::kGeneralFailure).critical);
}

TEST(Fat12Chain, DamagedChainsEndWithTheErrorDosWouldMeet) {
  machine::FatTable fat(std::vector<uint8_t>(9 * 512, 0), 2848, 512);
  // Stores each value in the entry of the one before it. The last value is only pointed at, so
  // link({7, 8}) leaves entry 8 zero, a free cluster in the middle of a chain.
  auto link = [&](std::initializer_list<uint16_t> cs) {
    std::vector<uint16_t> v(cs);
    for (size_t i = 0; i + 1 < v.size(); ++i) fat.Set(v[i], v[i + 1]);
  };
  link({2, 3, 4, 0xFFF});
  link({5, 6, 5});
  link({7, 8});
  link({9, 0xFF7});
  link({10, 0xFF0});
  link({11, 0xFF8});
  link({2848, 0xFFF});
  const Status kOk = Status::Ok();
  const Status kNotFound = Status::Hard(Critical::kSectorNotFound);
  const Status kFailure = Status::Hard(Critical::kGeneralFailure);
  // The clusters read before the damage are kept and the fault is reported in end. In the
  // free-cluster row 8 is listed too, because the fault lies in its entry. FF0h is 4080, past the
  // last cluster 2848 but below the bad mark, so it counts as a sector not found.
  struct Case {
    const char* name;
    uint32_t start;
    std::vector<uint32_t> clusters;
    Status end;
  } cases[] = {
      {"start 0 is an empty file", 0, {}, kOk},
      {"start 1", 1, {}, kNotFound},
      {"start past the last cluster", 2849, {}, kNotFound},
      {"sound chain", 2, {2, 3, 4}, kOk},
      {"loop", 5, {5, 6}, kFailure},
      {"runs into a free cluster", 7, {7, 8}, kFailure},
      {"runs into a bad cluster", 9, {9}, kFailure},
      {"leads past the last cluster", 10, {10}, kNotFound},
      {"any end mark from FF8h", 11, {11}, kOk},
      {"the last cluster", 2848, {2848}, kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::Chain chain = machine::ReadChain(fat, c.start);
    EXPECT_EQ(chain.clusters, c.clusters);
    // Both fields are compared, since a sound end and a hard error may differ in only one of them.
    EXPECT_EQ(chain.end.error, c.end.error);
    EXPECT_EQ(chain.end.critical, c.end.critical);
  }
}

}  // namespace
