#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/medium.h"
#include "machine/media/unpack_budget.h"

namespace machine {

// Opens a floppy image file of any kind, recognised by its content: a raw
// FAT image (writable unless readOnly), or, write-protected and unpacked into
// memory, a compressed image (gzip, xz, bzip2, lzma, zstd, or a zip or 7-Zip
// archive holding one image; `NAME.zip:MEMBER` picks one of several), an
// ImageDisk file, or an early disk without a BIOS parameter block known by
// the media byte of its FAT. A file that is no floppy image is refused with
// a message naming what it is.
std::shared_ptr<Medium> OpenSourceImage(const std::string& path, bool readOnly, std::string* error);

// Splits NAME.zip:MEMBER, when no file has the whole path, into the archive
// (the shortest part before a colon that is a regular file) and the member
// (the rest, colons and all). False when the path names no member.
bool SplitMemberPath(const std::string& path, std::string* file, std::string* member);

// The FAT image held by unpacked bytes: an ImageDisk file is unpacked (its
// sectors taken from the budget), an early disk gets the parameter block of
// its format. On failure *why says what the bytes are, or what they lack.
bool DiskImageOf(std::vector<uint8_t>* bytes, UnpackBudget* budget, std::string* why);

}  // namespace machine
