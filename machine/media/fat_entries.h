#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/little_endian.h"
#include "machine/media/status.h"

namespace machine {

inline constexpr uint32_t kDirEntryBytes = 32;
inline constexpr uint16_t kFatFree = 0x0000;
// Cluster counts: FAT12 ends below 4085 clusters, FAT16 below 65525.
inline constexpr uint32_t kMaxFat12Clusters = 4084;
inline constexpr uint32_t kMaxFat16Clusters = 65524;

// The entries of a FAT of 12 or 16 bits each, kept in memory and written
// back sector by sector: Set marks the sectors it touches (a 12-bit entry may
// straddle two). Values are the width's own: the bad mark is FF7h or FFF7h.
class FatTable {
 public:
  FatTable() = default;
  FatTable(std::vector<uint8_t> bytes, uint32_t lastCluster, uint32_t sectorBytes,
           unsigned bits = 12);

  unsigned Bits() const { return bits_; }
  uint16_t Bad() const { return bits_ == 12 ? 0xFF7 : 0xFFF7; }
  uint16_t EndMark() const { return bits_ == 12 ? 0xFFF : 0xFFFF; }
  bool IsEnd(uint16_t v) const { return v >= (bits_ == 12 ? 0xFF8 : 0xFFF8); }

  // Outside the table an entry reads as bad. Inline: a chain walk or a count
  // of free clusters reads every entry.
  uint16_t Get(uint32_t c) const {
    if (!InTable(c)) return Bad();
    if (bits_ == 16) return Le16(bytes_.data() + size_t(c) * 2);
    uint16_t v = Le16(bytes_.data() + size_t(c) + c / 2);
    return (c & 1) ? uint16_t(v >> 4) : uint16_t(v & 0xFFF);
  }
  void Set(uint32_t cluster, uint16_t value);
  uint32_t LastCluster() const { return lastCluster_; }
  uint32_t FreeCount() const { return freeCount_; }
  // The lowest free cluster, or 0 when the disk is full.
  uint32_t FirstFree();

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::vector<bool>& dirtySectors() const { return dirty_; }
  bool Dirty() const { return dirtyCount_ > 0; }
  void ClearDirty();
  // Counts the entries set: a chain read while it stays the same is still sound.
  uint64_t Changes() const { return changes_; }

 private:
  void MarkDirty(size_t byte);
  bool InTable(uint32_t c) const {
    size_t off = bits_ == 12 ? size_t(c) + c / 2 : size_t(c) * 2;
    return c <= lastCluster_ && off + 1 < bytes_.size();
  }

  std::vector<uint8_t> bytes_;
  std::vector<bool> dirty_;
  size_t dirtyCount_ = 0;
  uint32_t lastCluster_ = 1;
  uint32_t sectorBytes_ = 512;
  unsigned bits_ = 12;
  uint32_t freeHint_ = 2;  // no cluster below it is free
  uint32_t freeCount_ = 0;
  uint64_t changes_ = 0;
};

// The clusters of a chain from its start, in order, as far as it is sound.
// end is Ok when the chain ends with an end-of-chain mark (or start is 0),
// "Sector not found" when it leads outside the data area and "General
// failure" when it meets a free or bad cluster or comes back on itself. The
// walk takes at most one step per cluster of the disk.
struct Chain {
  std::vector<uint32_t> clusters;
  Status end;
};
Chain ReadChain(const FatTable& fat, uint32_t start);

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

class MachineClock;

// The clock's date and time in DOS packed form.
void NowDosStamp(const MachineClock& clock, uint16_t* date, uint16_t* time);

}  // namespace machine
