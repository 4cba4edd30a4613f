#include "machine/media/source_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "machine/little_endian.h"
#include "machine/media/archive_library.h"
#include "machine/media/fat_image.h"
#include "machine/media/fat_layout.h"
#include "machine/media/fat_medium.h"
#include "machine/media/imd_image.h"
#include "machine/media/sector_device.h"

namespace machine {

namespace {

enum class Kind { kRaw, kGzip, kZip, kImd };

Kind KindOf(const uint8_t* head, size_t n) {
  if (n >= 2 && head[0] == 0x1F && head[1] == 0x8B) return Kind::kGzip;
  if (n >= 4 && std::memcmp(head, "PK", 2) == 0 &&
      ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
    return Kind::kZip;
  if (IsImdFile(head, n)) return Kind::kImd;
  return Kind::kRaw;
}

bool LooksLikeDiskImage(std::vector<uint8_t> bytes) {
  std::string why;
  return DiskImageOf(&bytes, &why);
}

// One file of an archive, unpacked.
struct Member {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Reads every regular file of a zip archive, or the one stream of a gzip
// file, into memory, none larger than kMaxUnpackedBytes.
bool Unpack(const std::string& path, Kind kind, std::vector<Member>* out, std::string* why) {
  const ArchiveLibrary* ar = LoadArchiveLibrary(why);
  if (!ar) return false;
  auto error = [&](struct archive* a, const char* otherwise) {
    const char* said = ar->archive_error_string(a);
    return std::string(said ? said : otherwise);
  };
  struct archive* a = ar->archive_read_new();
  if (kind == Kind::kGzip) {
    ar->archive_read_support_filter_gzip(a);
    ar->archive_read_support_format_raw(a);
  } else {
    ar->archive_read_support_format_zip(a);
  }
  bool ok = ar->archive_read_open_filename(a, path.c_str(), 65536) == ARCHIVE_OK;
  if (!ok) *why = error(a, "it cannot be read");
  struct archive_entry* entry = nullptr;
  while (ok) {
    int r = ar->archive_read_next_header(a, &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      *why = error(a, "it is damaged");
      ok = false;
      break;
    }
    if (kind == Kind::kZip && ar->archive_entry_filetype(entry) != AE_IFREG) continue;
    Member m;
    const char* name = ar->archive_entry_pathname(entry);
    m.name = name ? name : "";
    uint8_t buf[65536];
    for (;;) {
      la_ssize_t n = ar->archive_read_data(a, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        *why = error(a, "it is damaged");
        ok = false;
        break;
      }
      if (m.bytes.size() + size_t(n) > kMaxUnpackedBytes) {
        *why = "it unpacks to more than a floppy holds";
        ok = false;
        break;
      }
      m.bytes.insert(m.bytes.end(), buf, buf + n);
    }
    if (ok) out->push_back(std::move(m));
  }
  ar->archive_read_free(a);
  return ok;
}

// The member of a zip archive to open: the one named, the only file, or the
// only disk image among several.
bool PickMember(std::vector<Member>* members, const std::string& wanted, std::vector<uint8_t>* out,
                std::string* why) {
  if (!wanted.empty()) {
    for (Member& m : *members) {
      if (m.name == wanted) {
        *out = std::move(m.bytes);
        return true;
      }
    }
    *why = "it has no member " + wanted;
    return false;
  }
  if (members->size() == 1) {
    *out = std::move(members->front().bytes);
    return true;
  }
  Member* image = nullptr;
  int images = 0;
  for (Member& m : *members) {
    if (LooksLikeDiskImage(m.bytes)) {
      image = &m;
      ++images;
    }
  }
  if (images == 1) {
    *out = std::move(image->bytes);
    return true;
  }
  *why = images == 0
             ? "it holds no disk image"
             : "it holds " + std::to_string(images) + " disk images; name one as NAME.zip:MEMBER";
  return false;
}

std::vector<uint8_t> ReadHead(const std::string& path, size_t n) {
  std::vector<uint8_t> head(n);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t got = fd < 0 ? 0 : ::pread(fd, head.data(), n, 0);
  if (fd >= 0) ::close(fd);
  head.resize(got > 0 ? size_t(got) : 0);
  return head;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* out, std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  uint8_t buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    if (out->size() + size_t(n) > kMaxUnpackedBytes) {
      ::close(fd);
      *why = "it is larger than any floppy image";
      return false;
    }
    out->insert(out->end(), buf, buf + n);
  }
  ::close(fd);
  if (n < 0) *why = std::strerror(errno);
  return n == 0;
}

bool IsRegular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::shared_ptr<Medium> MountInMemory(std::vector<uint8_t> image, const std::string& describe,
                                      std::string* error) {
  auto device = std::make_unique<MemoryDevice>(std::move(image), true);
  return MountFatMedium(std::move(device), describe, error);
}

}  // namespace

bool AddEarlyDiskParameters(std::vector<uint8_t>* image) {
  for (const FloppyFormat& f : kFloppyFormats) {
    if (f.totalSectors > 720 || image->size() != size_t(f.totalSectors) * kSectorBytes) continue;
    uint8_t* b = image->data();
    uint8_t* fat = b + kReservedSectors * kSectorBytes;
    if (fat[0] != f.mediaDescriptor || fat[1] != 0xFF || fat[2] != 0xFF) continue;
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
    // No extended boot record: the bytes after the BPB are the disk's own.
    return true;
  }
  return false;
}

bool DiskImageOf(std::vector<uint8_t>* bytes, std::string* why) {
  if (IsImdFile(bytes->data(), bytes->size())) {
    std::vector<uint8_t> raw;
    if (!UnpackImd(bytes->data(), bytes->size(), kMaxUnpackedBytes, &raw, why)) return false;
    *bytes = std::move(raw);
  }
  FatLayout layout;
  if (ParseBootSector(bytes->data(), bytes->size(), &layout, why)) return true;
  std::vector<uint8_t> early = *bytes;
  if (!AddEarlyDiskParameters(&early)) return false;
  *bytes = std::move(early);
  return true;
}

std::shared_ptr<Medium> OpenSourceImage(const std::string& path, bool readOnly,
                                        std::string* error) {
  std::string file = path, member;
  // NAME.zip:MEMBER, when no file has the whole name.
  size_t colon = path.rfind(':');
  if (!IsRegular(path) && colon != std::string::npos && colon > 0 &&
      IsRegular(path.substr(0, colon))) {
    file = path.substr(0, colon);
    member = path.substr(colon + 1);
  }
  std::vector<uint8_t> head = ReadHead(file, 512);
  Kind kind = KindOf(head.data(), head.size());
  if (!member.empty() && kind != Kind::kZip) {
    *error = "medium " + path + ": " + file + " is not a zip archive";
    return nullptr;
  }
  std::string why;
  std::vector<uint8_t> image;
  if (kind == Kind::kGzip || kind == Kind::kZip) {
    std::vector<Member> members;
    if (!Unpack(file, kind, &members, &why) ||
        !(kind == Kind::kGzip ? PickMember(&members, "", &image, &why)
                              : PickMember(&members, member, &image, &why))) {
      *error = "medium " + path + " is a " + (kind == Kind::kGzip ? "gzip" : "zip") +
               " file, but " + why;
      return nullptr;
    }
    if (!DiskImageOf(&image, &why)) {
      *error = "medium " + path + " is a compressed file that holds no disk image: " + why;
      return nullptr;
    }
    return MountInMemory(std::move(image), path, error);
  }
  FatLayout layout;
  if (kind == Kind::kRaw && ParseBootSector(head.data(), head.size(), &layout, &why))
    return OpenFatImage(file, readOnly, error);
  // ImageDisk files and early disks are small: read whole, then recognised.
  std::vector<uint8_t> bytes;
  if (ReadWhole(file, &bytes, &why) && DiskImageOf(&bytes, &why))
    return MountInMemory(std::move(bytes), path, error);
  if (kind == Kind::kImd) {
    *error = "medium " + path + " is an ImageDisk file that holds no usable disk: " + why;
    return nullptr;
  }
  // A raw file: the FAT code names what is wrong with its boot sector.
  return OpenFatImage(file, readOnly, error);
}

}  // namespace machine
