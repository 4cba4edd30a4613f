#include "machine/media/fat12.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/clock.h"
#include "machine/little_endian.h"

namespace machine {

namespace {

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool Refuse(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

// Boot code for a disk that holds no system: print a line through the BIOS
// teletype, wait for a key and ask the BIOS to boot again (INT 19h).
constexpr uint8_t kBootCode[] = {
    0xFA,              // cli
    0x31, 0xC0,        // xor ax,ax
    0x8E, 0xD8,        // mov ds,ax
    0x31, 0xDB,        // xor bx,bx
    0xBE, 0x5A, 0x7C,  // mov si,7C5Ah (the text below)
    0xFB,              // sti
    0xAC,              // lodsb
    0x08, 0xC0,        // or al,al
    0x74, 0x06,        // jz done
    0xB4, 0x0E,        // mov ah,0Eh
    0xCD, 0x10,        // int 10h
    0xEB, 0xF5,        // jmp lodsb
    0x31, 0xC0,        // done: xor ax,ax
    0xCD, 0x16,        // int 16h
    0xCD, 0x19,        // int 19h
};
constexpr size_t kBootCodeOffset = 0x3E;
constexpr char kBootText[] = "\r\nNot a system disk. Replace it and press a key.\r\n";

}  // namespace

bool ParseBootSector(const uint8_t* b, size_t len, FatLayout* out, std::string* why) {
  if (len < 64) return Refuse(why, "the image is too small for a boot sector");
  FatLayout l;
  l.bytesPerSector = Le16(b + 0x0B);
  l.sectorsPerCluster = b[0x0D];
  l.reservedSectors = Le16(b + 0x0E);
  l.fatCount = b[0x10];
  l.rootEntries = Le16(b + 0x11);
  l.totalSectors = Le16(b + 0x13) ? Le16(b + 0x13) : Le32(b + 0x20);
  l.mediaDescriptor = b[0x15];
  l.sectorsPerFat = Le16(b + 0x16);
  l.sectorsPerTrack = Le16(b + 0x18);
  l.heads = Le16(b + 0x1A);
  l.hasLabelField = b[kBootSignatureOffset] == kExtendedBootSignature;

  if (!IsPowerOfTwo(l.bytesPerSector) || l.bytesPerSector < 128 || l.bytesPerSector > 4096)
    return Refuse(why, "bytes per sector " + std::to_string(l.bytesPerSector) +
                           " is not a power of two from 128 to 4096");
  if (!IsPowerOfTwo(l.sectorsPerCluster))
    return Refuse(why, "sectors per cluster " + std::to_string(l.sectorsPerCluster) +
                           " is not a power of two");
  if (l.ClusterBytes() > 65536) return Refuse(why, "clusters are larger than 64K");
  if (l.reservedSectors == 0) return Refuse(why, "no reserved sector for the boot sector");
  if (l.fatCount == 0) return Refuse(why, "no FAT");
  if (l.sectorsPerFat == 0) return Refuse(why, "a FAT length of 0");
  if (l.rootEntries == 0) return Refuse(why, "no root directory entries");
  if (l.totalSectors == 0) return Refuse(why, "a total of 0 sectors");
  if (l.mediaDescriptor != 0xF0 && l.mediaDescriptor < 0xF8) {
    char text[40];
    std::snprintf(text, sizeof text, "media descriptor %02Xh is unknown", l.mediaDescriptor);
    return Refuse(why, text);
  }

  // Rounds up to whole sectors: 224 entries of 32 bytes fill exactly 14 sectors of 512, and 225
  // would take 15. With one reserved sector and two FATs of 9, data then starts at 1 + 18 + 14 =
  // 33.
  l.rootSectors =
      (uint32_t(l.rootEntries) * kDirEntryBytes + l.bytesPerSector - 1) / l.bytesPerSector;
  l.dataStart = l.reservedSectors + uint32_t(l.fatCount) * l.sectorsPerFat + l.rootSectors;
  // Must precede the subtraction below, which is unsigned and would wrap to a huge cluster count.
  if (l.totalSectors <= l.dataStart)
    return Refuse(why, "the total sectors end before the data area");
  l.clusterCount = (l.totalSectors - l.dataStart) / l.sectorsPerCluster;
  if (l.clusterCount == 0) return Refuse(why, "no data cluster");
  if (l.clusterCount > kMaxFat12Clusters)
    return Refuse(why, std::to_string(l.clusterCount) + " clusters are too many for FAT12");
  // Get reads two bytes at offset c + c/2, so the last cluster's offset plus 2 must fit in one
  // FAT. For 2847 clusters the last is 2848, needing 2848 + 1424 + 2 = 4274 bytes of the 4608 in 9
  // sectors of 512.
  uint32_t fatBytes = uint32_t(l.sectorsPerFat) * l.bytesPerSector;
  if (l.LastCluster() + l.LastCluster() / 2 + 2 > fatBytes)
    return Refuse(why, "the FAT is too short for the clusters");
  *out = l;
  return true;
}

std::vector<uint8_t> FormatImage(const FloppyFormat& f, uint32_t serial) {
  std::vector<uint8_t> image(size_t(f.totalSectors) * kSectorBytes, 0);
  uint8_t* b = image.data();
  b[0] = 0xEB;
  b[1] = uint8_t(kBootCodeOffset - 2);
  b[2] = 0x90;
  std::memcpy(b + 3, "TARNINST", 8);
  Put16(b + 0x0B, kSectorBytes);
  b[0x0D] = uint8_t(f.sectorsPerCluster);
  Put16(b + 0x0E, kReservedSectors);
  b[0x10] = uint8_t(kFatCount);
  Put16(b + 0x11, f.rootEntries);
  Put16(b + 0x13, f.totalSectors);
  b[0x15] = f.mediaDescriptor;
  Put16(b + 0x16, f.sectorsPerFat);
  Put16(b + 0x18, f.sectorsPerTrack);
  Put16(b + 0x1A, f.heads);
  b[kBootSignatureOffset] = kExtendedBootSignature;
  Put32(b + 0x27, serial);
  std::memcpy(b + kBootLabelOffset, "NO NAME    ", 11);
  std::memcpy(b + 0x36, "FAT12   ", 8);
  std::memcpy(b + kBootCodeOffset, kBootCode, sizeof kBootCode);
  // The code is 28 bytes long, so the text lands at 3Eh + 1Ch = 5Ah, or 7C5Ah once loaded at
  // 7C00h. That address is fixed inside the code and must change if its length does. sizeof
  // includes the zero byte that ends the print loop.
  std::memcpy(b + kBootCodeOffset + sizeof kBootCode, kBootText, sizeof kBootText);
  b[510] = 0x55;
  b[511] = 0xAA;
  for (uint32_t copy = 0; copy < kFatCount; ++copy) {
    uint8_t* fat = b + (kReservedSectors + copy * f.sectorsPerFat) * kSectorBytes;
    fat[0] = f.mediaDescriptor;
    fat[1] = 0xFF;
    fat[2] = 0xFF;
  }
  return image;
}

// dirty_ takes its size from the member bytes_, because the parameter has already been moved from.
// This relies on bytes_ being declared before dirty_.
Fat12Table::Fat12Table(std::vector<uint8_t> bytes, uint32_t lastCluster, uint32_t sectorBytes)
    : bytes_(std::move(bytes)),
      dirty_((bytes_.size() + sectorBytes - 1) / sectorBytes, false),
      lastCluster_(lastCluster),
      sectorBytes_(sectorBytes) {}

// Two entries share three bytes. Cluster 3 starts at byte 4, where 34h 12h reads as 1234h and the
// upper 12 bits give 123h; an even cluster takes the lower 12. A cluster out of range reads as
// bad, which ends a chain walk.
uint16_t Fat12Table::Get(uint32_t c) const {
  size_t off = size_t(c) + c / 2;
  if (c > lastCluster_ || off + 1 >= bytes_.size()) return kFatBad;
  uint16_t v = uint16_t(bytes_[off] | bytes_[off + 1] << 8);
  return (c & 1) ? uint16_t(v >> 4) : uint16_t(v & 0xFFF);
}

// Ignores clusters 0 and 1 and those out of range. The half byte belonging to the neighbouring
// entry is kept in both branches.
void Fat12Table::Set(uint32_t c, uint16_t value) {
  size_t off = size_t(c) + c / 2;
  if (c < 2 || c > lastCluster_ || off + 1 >= bytes_.size()) return;
  value &= 0xFFF;
  if (c & 1) {
    bytes_[off] = uint8_t((bytes_[off] & 0x0F) | (value << 4));
    bytes_[off + 1] = uint8_t(value >> 4);
  } else {
    bytes_[off] = uint8_t(value);
    bytes_[off + 1] = uint8_t((bytes_[off + 1] & 0xF0) | (value >> 8));
  }
  // With 512-byte sectors, entry 341 occupies bytes 511 and 512, so both of its sectors need
  // marking.
  MarkDirty(off);
  MarkDirty(off + 1);
  if (value == kFatFree && c < freeHint_) freeHint_ = c;
}

void Fat12Table::MarkDirty(size_t byte) {
  size_t s = byte / sectorBytes_;
  if (!dirty_[s]) {
    dirty_[s] = true;
    ++dirtyCount_;
  }
}

void Fat12Table::ClearDirty() {
  std::fill(dirty_.begin(), dirty_.end(), false);
  dirtyCount_ = 0;
}

uint32_t Fat12Table::FreeCount() const {
  uint32_t n = 0;
  for (uint32_t c = 2; c <= lastCluster_; ++c) n += Get(c) == kFatFree;
  return n;
}

uint32_t Fat12Table::FirstFree() {
  for (uint32_t c = std::max<uint32_t>(freeHint_, 2); c <= lastCluster_; ++c) {
    if (Get(c) == kFatFree) {
      // The hint stays on the cluster found, since finding it does not allocate it: until Set
      // changes the entry, the next call returns the same one.
      freeHint_ = c;
      return c;
    }
  }
  // Lets later calls on a full disk return at once; Set lowers the hint again when a cluster is
  // freed.
  freeHint_ = lastCluster_ + 1;
  return 0;
}

// On damage the sound clusters gathered so far are still returned, so a caller can use the part
// before the break. The range check comes before seen is indexed, and seen guarantees that a
// looping chain ends.
Chain ReadChain(const Fat12Table& fat, uint32_t start) {
  Chain chain;
  if (start == 0) return chain;
  std::vector<bool> seen(fat.LastCluster() + 1, false);
  uint32_t c = start;
  for (;;) {
    if (c < 2 || c > fat.LastCluster()) {
      chain.end = Status::Hard(Critical::kSectorNotFound);
      return chain;
    }
    if (seen[c]) {
      chain.end = Status::Hard(Critical::kGeneralFailure);
      return chain;
    }
    seen[c] = true;
    chain.clusters.push_back(c);
    uint16_t next = fat.Get(c);
    if (next >= kFatEndMin) return chain;
    if (next == kFatFree || next == kFatBad) {
      chain.end = Status::Hard(Critical::kGeneralFailure);
      return chain;
    }
    c = next;
  }
}

RawDirEntry RawDirEntry::Decode(const uint8_t* p) {
  RawDirEntry e;
  std::memcpy(e.name, p, 11);
  e.attr = p[11];
  e.time = Le16(p + 22);
  e.date = Le16(p + 24);
  e.cluster = Le16(p + 26);
  e.size = Le32(p + 28);
  return e;
}

void RawDirEntry::Encode(uint8_t* p) const {
  std::memcpy(p, name, 11);
  p[11] = attr;
  Put16(p + 22, time);
  Put16(p + 24, date);
  Put16(p + 26, cluster);
  Put32(p + 28, size);
}

std::string RawDirEntry::Name11() const {
  std::string s(reinterpret_cast<const char*>(name), 11);
  if (name[0] == 0x05) s[0] = char(0xE5);
  return s;
}

void RawDirEntry::SetName11(const std::string& fcb11) {
  std::memset(name, ' ', 11);
  std::memcpy(name, fcb11.data(), std::min<size_t>(fcb11.size(), 11));
  // E5h in the first place would read as a deleted entry.
  if (name[0] == 0xE5) name[0] = 0x05;
}

void NowDosStamp(uint16_t* date, uint16_t* time) { PackDosStamp(ClockNow(), date, time); }

}  // namespace machine
