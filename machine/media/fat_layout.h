#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/media/fat_entries.h"
#include "machine/media/floppy_format.h"

namespace machine {

// Where the boot sector keeps the label when the extended boot signature 29h
// stands at 26h.
inline constexpr size_t kBootSignatureOffset = 0x26;
inline constexpr size_t kBootLabelOffset = 0x2B;
inline constexpr size_t kBootFsTypeOffset = 0x36;
inline constexpr uint8_t kExtendedBootSignature = 0x29;

// The BIOS parameter block of a boot sector and the layout it gives the disk.
struct FatLayout {
  uint16_t bytesPerSector = 0;
  uint16_t sectorsPerCluster = 0;
  uint16_t reservedSectors = 0;
  uint8_t fatCount = 0;
  uint16_t rootEntries = 0;
  uint32_t totalSectors = 0;
  uint8_t mediaDescriptor = 0;
  uint16_t sectorsPerFat = 0;
  uint16_t sectorsPerTrack = 0;
  uint16_t heads = 0;
  uint32_t hiddenSectors = 0;
  bool hasLabelField = false;

  uint32_t rootSectors = 0;
  uint32_t dataStart = 0;  // first sector of cluster 2
  uint32_t clusterCount = 0;
  unsigned fatBits = 12;  // by the cluster count, as DOS decides it

  uint32_t ClusterBytes() const { return uint32_t(bytesPerSector) * sectorsPerCluster; }
  uint32_t LastCluster() const { return clusterCount + 1; }
  uint64_t SectorOffset(uint32_t sector) const { return uint64_t(sector) * bytesPerSector; }
  uint64_t FatOffset(uint32_t copy) const {
    return SectorOffset(reservedSectors + copy * uint32_t(sectorsPerFat));
  }
  uint64_t RootOffset() const { return FatOffset(fatCount); }
  uint64_t ClusterOffset(uint32_t c) const {
    return SectorOffset(dataStart + (c - 2) * uint32_t(sectorsPerCluster));
  }
  uint64_t ImageBytes() const { return SectorOffset(totalSectors); }
};

// Reads the BPB of a boot sector (len bytes of it) and checks that it
// describes a FAT12 or FAT16 volume whose every structure fits its sectors;
// why says what is wrong when it does not.
bool ParseBootSector(const uint8_t* boot, size_t len, FatLayout* out, std::string* why);

// What a format writes into a boot sector.
struct VolumeParams {
  uint32_t totalSectors = 0;
  uint16_t sectorsPerCluster = 1;
  uint16_t rootEntries = 224;
  uint8_t mediaDescriptor = 0xF0;
  uint16_t sectorsPerFat = 0;
  uint16_t sectorsPerTrack = 18;
  uint16_t heads = 2;
  uint32_t hiddenSectors = 0;
  uint8_t driveNumber = 0x00;
  unsigned fatBits = 12;
};

// The sectors of a freshly formatted volume up to its data area: boot sector
// with BPB, serial number, no label and 55AAh; both FATs empty; an empty root
// directory. The data area needs no bytes of its own.
std::vector<uint8_t> FormatSystemArea(const VolumeParams& params, uint32_t serial);

// The system area of a freshly formatted floppy of the format; the rest of
// its image is zeros.
std::vector<uint8_t> FormatFloppySystemArea(const FloppyFormat& format, uint32_t serial);

// A whole freshly formatted floppy image of the format.
std::vector<uint8_t> FormatImage(const FloppyFormat& format, uint32_t serial);

}  // namespace machine
