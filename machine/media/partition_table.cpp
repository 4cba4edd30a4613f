/*
 * Decodes, checks and writes the 16-byte entries of a master boot record's partition table.
 * FindFatPartition checks every used entry before it picks one, so a bad entry refuses the disk
 * even when another was asked for. Reading relies on the type and the 32-bit sector fields alone;
 * the CHS bytes and the active flag are written but not read back.
 */
#include "machine/media/partition_table.h"

#include <cstdio>

#include "machine/little_endian.h"

namespace machine {

bool IsFatPartitionType(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E;
}

// Any type but 01h gives 16, so the answer means something only for a type IsFatPartitionType
// accepts.
unsigned FatBitsOfPartitionType(uint8_t type) { return type == 0x01 ? 12 : 16; }

namespace {

PartitionEntry ReadEntry(const uint8_t* mbr, int index) {
  const uint8_t* e = mbr + kPartitionTableOffset + 16 * index;
  PartitionEntry p;
  p.type = e[4];
  p.firstSector = Le32(e + 8);
  p.sectors = Le32(e + 12);
  return p;
}

bool Refuse(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

std::string Name(int index) { return "partition " + std::to_string(index + 1); }

}  // namespace

bool FindFatPartition(const uint8_t* mbr, uint64_t diskSectors, int number, PartitionEntry* out,
                      int* chosen, std::string* why) {
  if (mbr[510] != 0x55 || mbr[511] != 0xAA)
    return Refuse(why, "it holds neither a FAT boot sector nor a partition table");
  PartitionEntry entries[4];
  for (int i = 0; i < 4; ++i) {
    PartitionEntry& p = entries[i];
    p = ReadEntry(mbr, i);
    if (p.type == 0) continue;
    if (p.sectors == 0) return Refuse(why, Name(i) + " has no sectors");
    if (p.firstSector == 0) return Refuse(why, Name(i) + " starts in the partition table's sector");
    // Added in 64 bits: in 32, a start of FFFFFFFFh with 2 sectors would wrap to 1 and pass.
    if (uint64_t(p.firstSector) + p.sectors > diskSectors)
      return Refuse(why, Name(i) + " reaches past the end of the image");
    for (int j = 0; j < i; ++j) {
      const PartitionEntry& q = entries[j];
      if (q.type == 0) continue;
      // The ends are exclusive, so sectors 63 to 162 and a partition starting at 163 touch without
      // overlapping.
      if (p.firstSector < uint64_t(q.firstSector) + q.sectors &&
          q.firstSector < uint64_t(p.firstSector) + p.sectors)
        return Refuse(why, Name(i) + " overlaps " + Name(j));
    }
  }
  // number must be 0 to 4, as it indexes the entries directly; 0 becomes -1, which the search
  // below reads as nothing found yet.
  int index = number - 1;
  if (number == 0) {
    for (int i = 0; i < 4 && index < 0; ++i)
      if (IsFatPartitionType(entries[i].type)) index = i;
    if (index < 0) return Refuse(why, "its partition table holds no FAT12 or FAT16 partition");
  }
  const PartitionEntry& p = entries[index];
  if (p.type == 0) return Refuse(why, Name(index) + " is unused");
  if (!IsFatPartitionType(p.type)) {
    char text[80];
    std::snprintf(text, sizeof text, "%s is of type %02Xh, not FAT12 or FAT16", Name(index).c_str(),
                  p.type);
    return Refuse(why, text);
  }
  *out = p;
  *chosen = index + 1;
  return true;
}

void ChsBytes(uint32_t lba, uint8_t out[3]) {
  uint32_t perCylinder = kHardDiskHeads * kHardDiskSectorsPerTrack;
  uint32_t cylinder = lba / perCylinder;
  uint32_t head = lba % perCylinder / kHardDiskSectorsPerTrack;
  uint32_t sector = lba % kHardDiskSectorsPerTrack + 1;
  // The first sector past the limit is 1024 * 16 * 63 = 1032192.
  if (cylinder > 1023) {
    cylinder = 1023;
    head = kHardDiskHeads - 1;
    sector = kHardDiskSectorsPerTrack;
  }
  out[0] = uint8_t(head);
  // The sector fills the low six bits, cylinder bits 8 and 9 the top two: cylinder 300 (12Ch) with
  // sector 5 gives 45h, then 2Ch.
  out[1] = uint8_t(sector | (cylinder >> 8) << 6);
  out[2] = uint8_t(cylinder);
}

void WritePartitionEntry(uint8_t* mbr, int index, const PartitionEntry& p) {
  uint8_t* e = mbr + kPartitionTableOffset + 16 * index;
  e[0] = 0x80;  // the active partition
  ChsBytes(p.firstSector, e + 1);
  e[4] = p.type;
  // The end address is the last sector itself, so 1000 sectors from 63 end at 1062; sectors must
  // not be 0.
  ChsBytes(p.firstSector + p.sectors - 1, e + 5);
  Put32(e + 8, p.firstSector);
  Put32(e + 12, p.sectors);
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
}

}  // namespace machine
