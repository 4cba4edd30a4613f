#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/clock.h"
#include "machine/media/fat_layout.h"
#include "machine/media/medium.h"
#include "machine/media/partition_table.h"
#include "machine/media/sector_device.h"

namespace machine {

inline constexpr uint64_t kDefaultHardDiskBytes = 32ull << 20;
inline constexpr uint64_t kMinHardDiskBytes = 1ull << 20;
inline constexpr uint64_t kMaxHardDiskBytes = 2ull << 30;

// How a new hard disk of that many bytes is laid out: one primary partition
// from sector 63 to the end, formatted as DOS formats a partition of that
// many sectors: FAT12 below 32,680 sectors (about 16 MB), FAT16 from there,
// with DOS's cluster size for the count.
struct HardDiskPlan {
  PartitionEntry partition;
  VolumeParams volume;
};
bool PlanHardDisk(uint64_t bytes, HardDiskPlan* out, std::string* why);

// Creates a partitioned, freshly formatted hard-disk image of that size, its
// serial number from the clock. Never overwrites: fails when the file exists.
bool CreateHardDiskImage(const std::string& path, uint64_t bytes, const MachineClock& clock,
                         std::string* error);

// A fixed disk on the bytes of a hard disk, named path in messages: as
// OpenHardDiskImage, with the partition used in *used (all zero for a volume
// from the first byte) when used is not null.
std::shared_ptr<Medium> OpenHardDisk(std::unique_ptr<SectorDevice> disk, const std::string& path,
                                     int partition, std::string* error, PartitionEntry* used);

// A fixed disk on a hard-disk image: partition number (1-4; 0: the first FAT
// one) of its partition table, or a FAT volume from its first byte. readOnly
// opens it without write access. A damaged or truncated image, and a file of
// another kind (named in the message), are refused with *error set.
std::shared_ptr<Medium> OpenHardDiskImage(const std::string& path, int partition, bool readOnly,
                                          std::string* error);

}  // namespace machine
