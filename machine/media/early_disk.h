#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/media/floppy_format.h"

namespace machine {

// The format of an early 160K, 180K, 320K or 360K disk without a BIOS
// parameter block, known by its size and the media byte starting its FAT:
// the head is the disk's first bytes (at least its first two sectors' worth
// up to the FAT's third byte), size its whole length. Null when it is no such
// disk.
const FloppyFormat* EarlyDiskFormat(const uint8_t* head, size_t headBytes, uint64_t size);

// Gives the raw image of such a disk the parameter block of its format;
// false when it is no such disk.
bool AddEarlyDiskParameters(std::vector<uint8_t>* image);

}  // namespace machine
