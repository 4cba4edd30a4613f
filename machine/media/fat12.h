#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/media/floppy_format.h"
#include "machine/media/sector_device.h"
#include "machine/media/status.h"

namespace machine {

inline constexpr uint32_t kDirEntryBytes = 32;
inline constexpr uint16_t kFatFree = 0x000;
inline constexpr uint16_t kFatBad = 0xFF7;
inline constexpr uint16_t kFatEndMin = 0xFF8;
inline constexpr uint16_t kFatEnd = 0xFFF;
// FAT12 ends below 4085 clusters; more is FAT16.
inline constexpr uint32_t kMaxFat12Clusters = 4084;
// Where the boot sector keeps the label when the extended boot signature 29h
// stands at 26h.
inline constexpr size_t kBootSignatureOffset = 0x26;
inline constexpr size_t kBootLabelOffset = 0x2B;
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
  bool hasLabelField = false;

  uint32_t rootSectors = 0;
  uint32_t dataStart = 0;  // first sector of cluster 2
  uint32_t clusterCount = 0;

  uint32_t ClusterBytes() const { return uint32_t(bytesPerSector) * sectorsPerCluster; }
  uint32_t LastCluster() const { return clusterCount + 1; }
  bool IsCluster(uint32_t c) const { return c >= 2 && c <= LastCluster(); }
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
// describes a FAT12 disk whose every structure fits its sectors; why says
// what is wrong when it does not.
bool ParseBootSector(const uint8_t* boot, size_t len, FatLayout* out, std::string* why);

// A freshly formatted image of the format: boot sector with BPB, serial
// number, no label and 55AAh; both FATs empty; an empty root directory.
std::vector<uint8_t> FormatImage(const FloppyFormat& format, uint32_t serial);

// The 12-bit entries of a FAT, kept in memory and written back sector by
// sector: Set marks the sectors it touches (an entry may straddle two).
class Fat12Table {
 public:
  Fat12Table() = default;
  Fat12Table(std::vector<uint8_t> bytes, uint32_t lastCluster, uint32_t sectorBytes);

  uint16_t Get(uint32_t cluster) const;
  void Set(uint32_t cluster, uint16_t value);
  uint32_t LastCluster() const { return lastCluster_; }
  uint32_t FreeCount() const;
  // The lowest free cluster, or 0 when the disk is full.
  uint32_t FirstFree();

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::vector<bool>& dirtySectors() const { return dirty_; }
  bool Dirty() const { return dirtyCount_ > 0; }
  void ClearDirty();

 private:
  void MarkDirty(size_t byte);

  std::vector<uint8_t> bytes_;
  std::vector<bool> dirty_;
  size_t dirtyCount_ = 0;
  uint32_t lastCluster_ = 1;
  uint32_t sectorBytes_ = 512;
  uint32_t freeHint_ = 2;  // no cluster below it is free
};

// The clusters of a chain from its start, in order, as far as it is sound.
// end is Ok when the chain ends with an end-of-chain mark (or start is 0),
// "Sector not found" when it leads outside the data area and "General
// failure" when it meets a free or bad cluster or comes back on itself.
struct Chain {
  std::vector<uint32_t> clusters;
  Status end;
};
Chain ReadChain(const Fat12Table& fat, uint32_t start);

// A 32-byte directory entry.
struct RawDirEntry {
  uint8_t name[11] = {};  // FCB form; name[0] 00h: end, E5h: deleted, 05h: E5h
  uint8_t attr = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint16_t cluster = 0;
  uint32_t size = 0;

  static RawDirEntry Decode(const uint8_t* p);
  // Writes these fields over the 32 bytes at p; the bytes between the
  // attribute and the time (case flags, creation stamps) stay as they are.
  void Encode(uint8_t* p) const;
  bool IsEnd() const { return name[0] == 0x00; }
  bool IsDeleted() const { return name[0] == 0xE5; }
  bool IsLongName() const { return (attr & 0x3F) == 0x0F; }
  bool IsLabel() const { return !IsLongName() && (attr & 0x08) != 0; }
  bool IsDotEntry() const { return name[0] == '.'; }
  // The 11 name bytes with a leading 05h read back as E5h.
  std::string Name11() const;
  void SetName11(const std::string& fcb11);
};

// The current local date and time in DOS packed form.
void NowDosStamp(uint16_t* date, uint16_t* time);

}  // namespace machine
