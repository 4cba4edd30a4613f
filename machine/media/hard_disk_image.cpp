#include "machine/media/hard_disk_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "machine/clock.h"
#include "machine/host_io.h"
#include "machine/media/fat_medium.h"
#include "machine/media/file_kind.h"
#include "machine/media/sector_device.h"

namespace machine {

namespace {

constexpr uint32_t kFirstSector = kHardDiskSectorsPerTrack;
constexpr uint16_t kRootEntries = 512;

// DOS formats a partition of fewer sectors than this with a 12-bit FAT, in
// clusters of 8 sectors.
constexpr uint32_t kFat16Sectors = 32680;
constexpr uint16_t kFat12SectorsPerCluster = 8;

// DOS's cluster sizes for FAT16 by the partition's sectors: below each count,
// clusters of that many sectors (2K below 128 MB, up to 32K at 2 GB).
constexpr struct {
  uint32_t below;
  uint16_t sectorsPerCluster;
} kFat16Clusters[] = {
    {262144, 4}, {524288, 8}, {1048576, 16}, {2097152, 32}, {UINT32_MAX, 64},
};

uint16_t Fat16SectorsPerCluster(uint32_t sectors) {
  for (const auto& row : kFat16Clusters)
    if (sectors < row.below) return row.sectorsPerCluster;
  return kFat16Clusters[std::size(kFat16Clusters) - 1].sectorsPerCluster;
}

// The data clusters left beside FATs of spf sectors.
uint32_t Clusters(const VolumeParams& p, uint16_t spf) {
  uint32_t system = kReservedSectors + kFatCount * uint32_t(spf) +
                    uint32_t(p.rootEntries) * kDirEntryBytes / kSectorBytes;
  return system >= p.totalSectors ? 0 : (p.totalSectors - system) / p.sectorsPerCluster;
}

// The sectors a FAT needs for the clusters left beside FATs of spf sectors.
uint64_t FatSectorsNeeded(const VolumeParams& p, uint16_t spf) {
  uint64_t entries = uint64_t(Clusters(p, spf)) + 2;
  uint64_t bytes = p.fatBits == 12 ? (entries * 3 + 1) / 2 : entries * 2;
  return (bytes + kSectorBytes - 1) / kSectorBytes;
}

// The shortest FAT that holds the clusters it leaves: grown from one sector
// until it holds them, it may end a sector past the shortest.
uint16_t SectorsPerFat(const VolumeParams& p) {
  uint16_t spf = 1;
  while (FatSectorsNeeded(p, spf) > spf) spf = uint16_t(FatSectorsNeeded(p, spf));
  while (spf > 1 && FatSectorsNeeded(p, uint16_t(spf - 1)) <= uint16_t(spf - 1)) --spf;
  return spf;
}

// All of bytes at offset; false with errno set when a write fails.
bool WriteAt(int fd, const std::vector<uint8_t>& bytes, uint64_t offset) {
  int err = 0;
  HostIo::Plain().WriteAt(fd, bytes.data(), bytes.size(), offset, &err);
  if (err != 0) errno = err;
  return err == 0;
}

}  // namespace

bool PlanHardDisk(uint64_t bytes, HardDiskPlan* out, std::string* why) {
  if (bytes < kMinHardDiskBytes || bytes > kMaxHardDiskBytes) {
    *why = "size= of a hard disk must lie between 1M and 2048M";
    return false;
  }
  VolumeParams& v = out->volume;
  v = VolumeParams();
  uint32_t sectors = uint32_t(bytes / kSectorBytes);
  v.totalSectors = sectors - kFirstSector;
  v.rootEntries = kRootEntries;
  v.mediaDescriptor = 0xF8;
  v.sectorsPerTrack = uint16_t(kHardDiskSectorsPerTrack);
  v.heads = uint16_t(kHardDiskHeads);
  v.hiddenSectors = kFirstSector;
  v.driveNumber = 0x80;
  v.fatBits = v.totalSectors < kFat16Sectors ? 12 : 16;
  v.sectorsPerCluster =
      v.fatBits == 12 ? kFat12SectorsPerCluster : Fat16SectorsPerCluster(v.totalSectors);
  v.sectorsPerFat = SectorsPerFat(v);
  // At 2 GB the last sectors would make more clusters than FAT16 counts: the
  // partition ends before them.
  while (v.fatBits == 16 && Clusters(v, v.sectorsPerFat) > kMaxFat16Clusters) {
    v.totalSectors -= (Clusters(v, v.sectorsPerFat) - kMaxFat16Clusters) * v.sectorsPerCluster;
    v.sectorsPerFat = SectorsPerFat(v);
  }
  out->partition.firstSector = kFirstSector;
  out->partition.sectors = v.totalSectors;
  out->partition.type = v.fatBits == 12 ? 0x01 : v.totalSectors < 0x10000 ? 0x04 : 0x06;
  return true;
}

bool CreateHardDiskImage(const std::string& path, uint64_t bytes, const MachineClock& clock,
                         std::string* error) {
  HardDiskPlan plan;
  std::string why;
  if (!PlanHardDisk(bytes, &plan, &why)) {
    *error = "medium " + path + ": " + why;
    return false;
  }
  std::vector<uint8_t> mbr(kSectorBytes, 0);
  WritePartitionEntry(mbr.data(), 0, plan.partition);
  // DOS FORMAT draws the serial number from the clock.
  std::vector<uint8_t> system = FormatSystemArea(plan.volume, VolumeSerialAt(clock.Now()));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno == EEXIST ? "medium " + path + " already exists; `new` never overwrites a file"
                             : "medium " + path + " cannot be created: " + std::strerror(errno);
    return false;
  }
  // The data area stays a hole in the file: it reads as zeros.
  bool ok = ::ftruncate(fd, off_t(uint64_t(bytes / kSectorBytes) * kSectorBytes)) == 0 &&
            WriteAt(fd, mbr, 0) &&
            WriteAt(fd, system, uint64_t(plan.partition.firstSector) * kSectorBytes);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(path.c_str());
    *error = "medium " + path + " cannot be written: " + std::strerror(err);
    return false;
  }
  return true;
}

std::shared_ptr<Medium> OpenHardDisk(std::unique_ptr<SectorDevice> disk, const std::string& path,
                                     int partition, std::string* error, PartitionEntry* used) {
  std::string describe = path;
  uint8_t sector[512] = {};
  uint64_t size = disk->Size();
  std::string why;
  FatLayout layout;
  if (used) *used = PartitionEntry();
  if (size < sizeof sector || !disk->Read(0, sector, sizeof sector).ok()) {
    why = "it is too small for a boot sector or partition table";
  } else if (partition == 0 && ParseBootSector(sector, sizeof sector, &layout, &why)) {
    // Writes would grow a shorter file into a volume no tool reads as the
    // boot sector describes it.
    if (layout.ImageBytes() <= size) return MountFatMedium(std::move(disk), describe, error, true);
    why = "its FAT volume of " + std::to_string(layout.ImageBytes()) +
          " bytes reaches past the end of the image (" + std::to_string(size) + " bytes)";
  } else {
    PartitionEntry entry;
    int chosen = 0;
    if (FindFatPartition(sector, size / kSectorBytes, partition, &entry, &chosen, &why)) {
      describe += ",partition=" + std::to_string(chosen);
      std::string name = "partition " + std::to_string(chosen);
      uint64_t base = uint64_t(entry.firstSector) * kSectorBytes;
      uint64_t length = uint64_t(entry.sectors) * kSectorBytes;
      unsigned bits = FatBitsOfPartitionType(entry.type);
      if (!disk->Read(base, sector, sizeof sector).ok() ||
          !ParseBootSector(sector, sizeof sector, &layout, &why)) {
        why = name + " holds no usable FAT volume: " +
              (why.empty() ? "its boot sector cannot be read" : why);
      } else if (layout.ImageBytes() > length) {
        why = "the FAT volume of " + name + " is larger than it";
      } else if (layout.fatBits != bits) {
        why = name + " is of a FAT" + std::to_string(bits) + " type, but its " +
              std::to_string(layout.clusterCount) + " clusters make a FAT" +
              std::to_string(layout.fatBits);
      } else {
        if (used) *used = entry;
        auto device = std::make_unique<PartitionDevice>(std::move(disk), base, length);
        return MountFatMedium(std::move(device), describe, error, true);
      }
    }
  }
  *error = "medium " + describe + " is not a usable hard-disk image: " + why;
  return nullptr;
}

std::shared_ptr<Medium> OpenHardDiskImage(const std::string& path, int partition, bool readOnly,
                                          std::string* error) {
  FileHead head;
  std::string why;
  if (!ReadFileHead(path, &head, &why)) {
    *error = "medium " + path + " cannot be read: " + why;
    return nullptr;
  }
  FileKind kind = KindOf(head);
  if (kind != FileKind::kFat && kind != FileKind::kPartitioned && kind != FileKind::kUnknown) {
    *error = "medium " + path + " is " + KindText(kind) + ", not a hard-disk image";
    if (IsCompressed(kind)) *error += ": a fixed disk is a raw image, unpack it first";
    if (kind == FileKind::kImageDisk || kind == FileKind::kEarlyDisk)
      *error += ": give it as a floppy, with -A";
    return nullptr;
  }
  std::unique_ptr<FileDevice> file = FileDevice::Open(path, readOnly, error);
  if (!file) return nullptr;
  return OpenHardDisk(std::move(file), path, partition, error, nullptr);
}

}  // namespace machine
