#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/medium.h"

namespace machine {

// The largest disk an archive or ImageDisk file may unpack to.
inline constexpr size_t kMaxUnpackedBytes = 8u << 20;

// Opens a floppy image file of any kind, recognised by its content: a raw
// FAT image (writable unless readOnly), or, write-protected and unpacked into
// memory, a gzip-compressed image, a zip archive holding one image
// (`NAME.zip:MEMBER` picks one of several), an ImageDisk file, or an early
// disk without a BIOS parameter block known by the media byte of its FAT.
std::shared_ptr<Medium> OpenSourceImage(const std::string& path, bool readOnly, std::string* error);

// The FAT image held by unpacked bytes: an ImageDisk
// file is unpacked, an early disk gets the parameter block of its format. On
// failure *why says what the bytes are not.
bool DiskImageOf(std::vector<uint8_t>* bytes, std::string* why);

// Gives the raw image of an early 160K, 180K, 320K or 360K disk without a
// BIOS parameter block the one of its format, known by its size and the
// media byte starting its FAT; false when it is no such disk.
bool AddEarlyDiskParameters(std::vector<uint8_t>* image);

}  // namespace machine
