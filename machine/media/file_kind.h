#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

// What a medium's file is, known by its first bytes alone.
enum class FileKind {
  kUnknown,    // bytes no rule names
  kFat,        // a FAT boot sector in its first sector
  kEarlyDisk,  // a floppy of DOS 1 without a parameter block, known by its size and FAT
  kPartitioned,
  kImageDisk,
  kGzip,
  kZip,
  kSevenZip,
  kXz,
  kBzip2,
  kLzma,
  kZstd,
  kEmpty,
  kText,
  kIso9660,
};

// The first bytes of a file, and what else the kinds are known by.
struct FileHead {
  uint64_t size = 0;
  std::vector<uint8_t> bytes;  // its first kilobyte, or all of a shorter file
  bool iso9660 = false;        // a CD-ROM volume descriptor at byte 32769
};

// Reads the head of a file; false with *why set when it cannot be read.
bool ReadFileHead(const std::string& path, FileHead* out, std::string* why);
// The head of a file of size bytes whose first n bytes are in memory.
FileHead HeadOfBytes(const uint8_t* data, size_t n, uint64_t size);

FileKind KindOf(const FileHead& head);

// A disk image the machine reads from its bytes: FAT, early disk or ImageDisk.
bool IsDiskImage(FileKind kind);

// The compressed kinds: one stream behind a filter, or an archive of members.
bool IsCompressed(FileKind kind);
bool IsArchive(FileKind kind);

// The kind in a message: "a gzip file", "a text file", ...; empty for
// kUnknown.
std::string KindText(FileKind kind);
// The short name of a compressed kind: "gzip", "7-Zip", ...
const char* CompressionName(FileKind kind);

}  // namespace machine
