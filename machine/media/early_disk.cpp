#include "machine/media/early_disk.h"

#include "machine/little_endian.h"

namespace machine {

const FloppyFormat* EarlyDiskFormat(const uint8_t* head, size_t headBytes, uint64_t size) {
  const size_t fatAt = size_t(kReservedSectors) * kSectorBytes;
  if (headBytes < fatAt + 3) return nullptr;
  const uint8_t* fat = head + fatAt;
  for (const FloppyFormat& f : kFloppyFormats) {
    if (f.totalSectors > 720 || size != uint64_t(f.totalSectors) * kSectorBytes) continue;
    if (fat[0] == f.mediaDescriptor && fat[1] == 0xFF && fat[2] == 0xFF) return &f;
  }
  return nullptr;
}

bool AddEarlyDiskParameters(std::vector<uint8_t>* image) {
  const FloppyFormat* f = EarlyDiskFormat(image->data(), image->size(), image->size());
  if (!f) return false;
  uint8_t* b = image->data();
  Put16(b + 0x0B, kSectorBytes);
  b[0x0D] = uint8_t(f->sectorsPerCluster);
  Put16(b + 0x0E, kReservedSectors);
  b[0x10] = uint8_t(kFatCount);
  Put16(b + 0x11, f->rootEntries);
  Put16(b + 0x13, f->totalSectors);
  b[0x15] = f->mediaDescriptor;
  Put16(b + 0x16, f->sectorsPerFat);
  Put16(b + 0x18, f->sectorsPerTrack);
  Put16(b + 0x1A, f->heads);
  // No extended boot record: the bytes after the BPB are the disk's own.
  return true;
}

}  // namespace machine
