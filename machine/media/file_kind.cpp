#include "machine/media/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "machine/host_io.h"
#include "machine/little_endian.h"
#include "machine/media/early_disk.h"
#include "machine/media/fat_layout.h"
#include "machine/media/imd_image.h"
#include "machine/media/partition_table.h"
#include "machine/text.h"

namespace machine {
namespace {

// A boot sector and the start of the FAT after it.
constexpr size_t kHeadBytes = 1024;
constexpr off_t kIsoDescriptorOffset = 0x8001;

// The magic numbers a compressed file starts with.
struct Magic {
  FileKind kind;
  const char* name;
  std::string_view bytes;
};
constexpr Magic kMagics[] = {
    {FileKind::kGzip, "gzip", {"\x1F\x8B\x08", 3}},  // deflated, the only method gzip has
    {FileKind::kZip, "zip", {"PK\x03\x04", 4}},
    {FileKind::kZip, "zip", {"PK\x05\x06", 4}},
    {FileKind::kSevenZip, "7-Zip", {"7z\xBC\xAF\x27\x1C", 6}},
    {FileKind::kXz, "xz", {"\xFD\x37zXZ\0", 6}},
    {FileKind::kBzip2, "bzip2", {"BZh", 3}},
    {FileKind::kZstd, "zstd", {"\x28\xB5\x2F\xFD", 4}},
};

bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// An lzma file has no magic number: its properties byte, a dictionary size
// of 2^n or 2^n + 2^(n-1), and an unpacked size that is unknown (all ones) or
// plausible, as the lzma tools write them.
bool LooksLikeLzma(const std::vector<uint8_t>& b) {
  if (b.size() < 13 || b[0] >= 9 * 5 * 5) return false;
  uint32_t dict = Le32(b.data() + 1);
  bool dictOk = false;
  for (int n = 12; n <= 30 && !dictOk; ++n)
    dictOk = dict == (1u << n) || dict == (1u << n) + (1u << (n - 1));
  uint64_t size = uint64_t(Le32(b.data() + 5)) | uint64_t(Le32(b.data() + 9)) << 32;
  return dictOk && (size == ~uint64_t(0) || size < (uint64_t(1) << 38));
}

// A master boot record: its mark and a partition entry in use.
bool LooksPartitioned(const std::vector<uint8_t>& b) {
  if (b.size() < 512 || b[510] != 0x55 || b[511] != 0xAA) return false;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = b.data() + kPartitionTableOffset + 16 * i;
    if (e[4] != 0 && Le32(e + 12) != 0) return true;
  }
  return false;
}

// Text as editors write it: printable bytes, white space, DOS's end-of-file
// mark, and bytes from 80h (UTF-8 or a code page); no other control byte.
bool LooksLikeText(const std::vector<uint8_t>& b) {
  for (uint8_t c : b) {
    bool space = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A;
    if ((c < 0x20 && !space) || c == 0x7F) return false;
  }
  return !b.empty();
}

// Reads up to len bytes at offset; the count read, or -1.
ssize_t ReadAt(int fd, uint8_t* dst, size_t len, off_t offset) {
  int err = 0;
  size_t done = HostIo::Plain().ReadAt(fd, dst, len, uint64_t(offset), &err);
  return err != 0 ? -1 : ssize_t(done);
}

}  // namespace

bool ReadFileHead(const std::string& path, FileHead* out, std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  out->size = uint64_t(st.st_size);
  out->bytes.assign(kHeadBytes, 0);
  ssize_t n = ReadAt(fd, out->bytes.data(), kHeadBytes, 0);
  out->bytes.resize(n > 0 ? size_t(n) : 0);
  uint8_t cd[5] = {};
  out->iso9660 = n >= 0 && ReadAt(fd, cd, sizeof cd, kIsoDescriptorOffset) == ssize_t(sizeof cd) &&
                 std::memcmp(cd, "CD001", sizeof cd) == 0;
  if (n < 0) *why = std::strerror(errno);
  ::close(fd);
  return n >= 0;
}

FileHead HeadOfBytes(const uint8_t* data, size_t n, uint64_t size) {
  FileHead head;
  head.size = size;
  head.bytes.assign(data, data + std::min(n, kHeadBytes));
  head.iso9660 = n >= size_t(kIsoDescriptorOffset) + 5 &&
                 std::memcmp(data + kIsoDescriptorOffset, "CD001", 5) == 0;
  return head;
}

FileKind KindOf(const FileHead& head) {
  for (const Magic& m : kMagics) {
    if (!StartsWith(head.bytes, m.bytes)) continue;
    // "BZh" is followed by the block size, 1 to 9 hundred kilobytes.
    if (m.kind == FileKind::kBzip2 &&
        (head.bytes.size() < 4 || head.bytes[3] < '1' || head.bytes[3] > '9'))
      continue;
    return m.kind;
  }
  if (IsImdFile(head.bytes.data(), head.bytes.size())) return FileKind::kImageDisk;
  if (head.size == 0) return FileKind::kEmpty;
  if (head.iso9660) return FileKind::kIso9660;
  FatLayout layout;
  std::string why;
  if (ParseBootSector(head.bytes.data(), head.bytes.size(), &layout, &why)) return FileKind::kFat;
  if (EarlyDiskFormat(head.bytes.data(), head.bytes.size(), head.size)) return FileKind::kEarlyDisk;
  if (LooksPartitioned(head.bytes)) return FileKind::kPartitioned;
  if (LooksLikeLzma(head.bytes)) return FileKind::kLzma;
  if (LooksLikeText(head.bytes)) return FileKind::kText;
  return FileKind::kUnknown;
}

bool IsCompressed(FileKind kind) {
  return kind == FileKind::kGzip || kind == FileKind::kXz || kind == FileKind::kBzip2 ||
         kind == FileKind::kLzma || kind == FileKind::kZstd || IsArchive(kind);
}

bool IsDiskImage(FileKind kind) {
  return kind == FileKind::kFat || kind == FileKind::kEarlyDisk || kind == FileKind::kImageDisk;
}

bool IsArchive(FileKind kind) { return kind == FileKind::kZip || kind == FileKind::kSevenZip; }

const char* CompressionName(FileKind kind) {
  for (const Magic& m : kMagics)
    if (m.kind == kind) return m.name;
  return kind == FileKind::kLzma ? "lzma" : "";
}

std::string KindText(FileKind kind) {
  switch (kind) {
    case FileKind::kUnknown:
      return "";
    case FileKind::kFat:
      return "a FAT disk image";
    case FileKind::kEarlyDisk:
      return "an early floppy image without a parameter block";
    case FileKind::kPartitioned:
      return "a partitioned hard-disk image";
    case FileKind::kImageDisk:
      return "an ImageDisk floppy image";
    case FileKind::kEmpty:
      return "an empty file";
    case FileKind::kText:
      return "a text file";
    case FileKind::kIso9660:
      return "an ISO 9660 (CD-ROM) image";
    case FileKind::kXz:
    case FileKind::kLzma:
      return std::string("an ") + CompressionName(kind) + " file";
    default:
      return std::string("a ") + CompressionName(kind) + " file";
  }
}

}  // namespace machine
