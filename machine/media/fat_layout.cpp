/*
 * Turns a boot sector into a checked disk layout, and builds the system area of a new volume from
 * a set of parameters. ParseBootSector works on a local layout: it checks the raw fields first,
 * since later steps divide by them, then derives the areas and the FAT width and checks those. For
 * floppies, FormatImage extends the result of FormatFloppySystemArea, which fills in VolumeParams
 * and leaves the bytes to FormatSystemArea.
 */
#include "machine/media/fat_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/little_endian.h"

namespace machine {

namespace {

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Returns false so that a failed check can set its reason and leave in one statement.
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
// The closing zero byte of the array is copied too; the print loop stops on it.
constexpr char kBootText[] = "\r\nNot a system disk. Replace it and press a key.\r\n";

}  // namespace

bool ParseBootSector(const uint8_t* b, size_t len, FatLayout* out, std::string* why) {
  // 64 bytes reach past the last field read below, the type name at 36h to 3Dh.
  if (len < 64) return Refuse(why, "the image is too small for a boot sector");
  FatLayout l;
  l.bytesPerSector = Le16(b + 0x0B);
  l.sectorsPerCluster = b[0x0D];
  l.reservedSectors = Le16(b + 0x0E);
  l.fatCount = b[0x10];
  l.rootEntries = Le16(b + 0x11);
  // The 16-bit total counts when it is not 0; larger volumes leave it 0 and use the 32-bit field.
  l.totalSectors = Le16(b + 0x13) ? Le16(b + 0x13) : Le32(b + 0x20);
  l.mediaDescriptor = b[0x15];
  l.sectorsPerFat = Le16(b + 0x16);
  l.sectorsPerTrack = Le16(b + 0x18);
  l.heads = Le16(b + 0x1A);
  l.hiddenSectors = Le32(b + 0x1C);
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
  // F0h and F8h to FFh pass.
  if (l.mediaDescriptor != 0xF0 && l.mediaDescriptor < 0xF8) {
    char text[40];
    std::snprintf(text, sizeof text, "media descriptor %02Xh is unknown", l.mediaDescriptor);
    return Refuse(why, text);
  }

  // Rounded up to whole sectors: 224 entries of 32 bytes are 7168 bytes, or 14 sectors of 512.
  l.rootSectors =
      (uint32_t(l.rootEntries) * kDirEntryBytes + l.bytesPerSector - 1) / l.bytesPerSector;
  l.dataStart = l.reservedSectors + uint32_t(l.fatCount) * l.sectorsPerFat + l.rootSectors;
  // This has to come before the subtraction below, which is unsigned and would wrap round.
  if (l.totalSectors <= l.dataStart)
    return Refuse(why, "the total sectors end before the data area");
  // A 2880-sector floppy with 1 reserved sector, two FATs of 9 and 14 root sectors has its data at
  // sector 33, so 2847 clusters of one sector. Sectors too few for a last whole cluster are left
  // out.
  l.clusterCount = (l.totalSectors - l.dataStart) / l.sectorsPerCluster;
  if (l.clusterCount == 0) return Refuse(why, "no data cluster");
  // The limit makes the highest cluster number 65525 (FFF5h), so it fits 16 bits and stays below
  // the bad mark FFF7h.
  if (l.clusterCount > kMaxFat16Clusters)
    return Refuse(why, std::to_string(l.clusterCount) + " clusters are too many for FAT16");
  l.fatBits = l.clusterCount > kMaxFat12Clusters ? 16 : 12;
  uint64_t fatBytes = uint64_t(l.sectorsPerFat) * l.bytesPerSector;
  // A 12-bit entry starts at one and a half times its number and is read as two bytes: last
  // cluster 2848 needs 2848 + 1424 + 2 = 4274 bytes.
  uint64_t needed = l.fatBits == 12 ? uint64_t(l.LastCluster()) + l.LastCluster() / 2 + 2
                                    : (uint64_t(l.LastCluster()) + 1) * 2;
  if (needed > fatBytes) return Refuse(why, "the FAT is too short for the clusters");
  // A boot sector that names the other FAT type than its cluster count gives
  // was damaged or made wrongly; reading it either way would lose data.
  if (l.hasLabelField && len >= kBootFsTypeOffset + 8) {
    std::string named(reinterpret_cast<const char*>(b + kBootFsTypeOffset), 8);
    std::string count = std::to_string(l.clusterCount) + " clusters";
    if (named == "FAT16   " && l.fatBits == 12)
      return Refuse(why, "the boot sector names FAT16, but its " + count + " are FAT12's");
    if (named == "FAT12   " && l.fatBits == 16)
      return Refuse(why, "the boot sector names FAT12, but its " + count + " are too many for it");
  }
  *out = l;
  return true;
}

std::vector<uint8_t> FormatSystemArea(const VolumeParams& p, uint32_t serial) {
  uint32_t rootSectors =
      (uint32_t(p.rootEntries) * kDirEntryBytes + kSectorBytes - 1) / kSectorBytes;
  uint32_t dataStart = kReservedSectors + kFatCount * uint32_t(p.sectorsPerFat) + rootSectors;
  std::vector<uint8_t> area(size_t(dataStart) * kSectorBytes, 0);
  uint8_t* b = area.data();
  b[0] = 0xEB;
  // The short jump counts from the byte after its two bytes, so 3Ch leads to 3Eh.
  b[1] = uint8_t(kBootCodeOffset - 2);
  b[2] = 0x90;
  std::memcpy(b + 3, "TARNINST", 8);
  Put16(b + 0x0B, kSectorBytes);
  b[0x0D] = uint8_t(p.sectorsPerCluster);
  Put16(b + 0x0E, kReservedSectors);
  b[0x10] = uint8_t(kFatCount);
  Put16(b + 0x11, p.rootEntries);
  // The field not used stays 0; ParseBootSector turns to the 32-bit total when the 16-bit one is
  // 0.
  if (p.totalSectors < 0x10000)
    Put16(b + 0x13, uint16_t(p.totalSectors));
  else
    Put32(b + 0x20, p.totalSectors);
  b[0x15] = p.mediaDescriptor;
  Put16(b + 0x16, p.sectorsPerFat);
  Put16(b + 0x18, p.sectorsPerTrack);
  Put16(b + 0x1A, p.heads);
  Put32(b + 0x1C, p.hiddenSectors);
  b[0x24] = p.driveNumber;
  b[kBootSignatureOffset] = kExtendedBootSignature;
  Put32(b + 0x27, serial);
  std::memcpy(b + kBootLabelOffset, "NO NAME    ", 11);
  std::memcpy(b + kBootFsTypeOffset, p.fatBits == 16 ? "FAT16   " : "FAT12   ", 8);
  std::memcpy(b + kBootCodeOffset, kBootCode, sizeof kBootCode);
  // The text must follow the code directly: 28 bytes from 3Eh end at 5Ah, which is the 7C5Ah that
  // kBootCode loads once the BIOS has put the sector at 7C00h. A change in the code's length has
  // to change that address.
  std::memcpy(b + kBootCodeOffset + sizeof kBootCode, kBootText, sizeof kBootText);
  b[510] = 0x55;
  b[511] = 0xAA;
  for (uint32_t copy = 0; copy < kFatCount; ++copy) {
    uint8_t* fat = b + (kReservedSectors + copy * p.sectorsPerFat) * kSectorBytes;
    // Entries 0 and 1 stand for no cluster: they hold the media descriptor and set bits, in 3
    // bytes for FAT12 and 4 for FAT16. The zeros after them mark the clusters free.
    fat[0] = p.mediaDescriptor;
    fat[1] = 0xFF;
    fat[2] = 0xFF;
    if (p.fatBits == 16) fat[3] = 0xFF;
  }
  return area;
}

// Hidden sectors, drive number and FAT width keep the defaults of VolumeParams: 0, 0 and 12 bits.
std::vector<uint8_t> FormatFloppySystemArea(const FloppyFormat& f, uint32_t serial) {
  VolumeParams p;
  p.totalSectors = f.totalSectors;
  p.sectorsPerCluster = f.sectorsPerCluster;
  p.rootEntries = f.rootEntries;
  p.mediaDescriptor = f.mediaDescriptor;
  p.sectorsPerFat = f.sectorsPerFat;
  p.sectorsPerTrack = f.sectorsPerTrack;
  p.heads = f.heads;
  return FormatSystemArea(p, serial);
}

std::vector<uint8_t> FormatImage(const FloppyFormat& f, uint32_t serial) {
  std::vector<uint8_t> image = FormatFloppySystemArea(f, serial);
  image.resize(size_t(f.totalSectors) * kSectorBytes, 0);
  return image;
}

}  // namespace machine
