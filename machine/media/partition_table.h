#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace machine {

// One of the four primary entries of a master boot record.
struct PartitionEntry {
  uint8_t type = 0;  // 00h: unused
  uint32_t firstSector = 0;
  uint32_t sectors = 0;
};

inline constexpr size_t kPartitionTableOffset = 0x1BE;
inline constexpr uint32_t kHardDiskSectorsPerTrack = 63;
inline constexpr uint32_t kHardDiskHeads = 16;

// The partition types of FAT12 and FAT16 volumes DOS reads.
bool IsFatPartitionType(uint8_t type);
// Whether the type says a 12-bit FAT (01h) or a 16-bit one.
unsigned FatBitsOfPartitionType(uint8_t type);

// Reads the table of a master boot record (its first 512 bytes) on a disk of
// diskSectors sectors and picks partition number (1-4; 0: the first FAT one).
// Refuses, with why, a sector without the 55AAh mark, entries that are empty
// but typed, reach past the end of the disk, overlap one another, or a choice
// that is unused or not FAT.
bool FindFatPartition(const uint8_t* mbr, uint64_t diskSectors, int number, PartitionEntry* out,
                      int* chosen, std::string* why);

// The CHS bytes of a sector (head, sector and cylinder high bits, cylinder
// low byte) for 16 heads and 63 sectors per track; past cylinder 1023 the
// largest address, as partitioning tools write it.
void ChsBytes(uint32_t lba, uint8_t out[3]);

// Writes one primary partition entry into the table of mbr (entry 0-3).
void WritePartitionEntry(uint8_t* mbr, int index, const PartitionEntry& entry);

}  // namespace machine
