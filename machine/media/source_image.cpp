/*
 * Turns a path into a mounted floppy medium, choosing the way by the kind found in the file's
 * head. Raw images go to the FAT code as files, so they can be written in place. Compressed
 * images, ImageDisk files and early disks are first brought into memory, made into a plain FAT
 * image by DiskImageOf and mounted write-protected. One budget per open limits the bytes gathered
 * along the way, and each failure ends in a message that names the path as it was given.
 */
#include "machine/media/source_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/host_io.h"
#include "machine/media/compressed_image.h"
#include "machine/media/early_disk.h"
#include "machine/media/fat_image.h"
#include "machine/media/fat_layout.h"
#include "machine/media/fat_medium.h"
#include "machine/media/file_kind.h"
#include "machine/media/imd_image.h"
#include "machine/media/sector_device.h"
#include "machine/text.h"

namespace machine {

namespace {

// Follows symbolic links, as stat does; a path that cannot be examined counts as not regular.
bool IsRegular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a small file whole: ImageDisk files and early disks are recognised
// in memory.
bool ReadWhole(const std::string& path, UnpackBudget* budget, std::vector<uint8_t>* out,
               std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  uint8_t buf[65536];
  int err = 0;
  for (size_t n; (n = HostIo::Plain().Read(fd, buf, sizeof buf, &err)) > 0 && err == 0;) {
    // Charged before the bytes are kept, so *out never grows past the budget. After a failure *out
    // may hold the part read so far.
    if (!budget->Take(n)) {
      ::close(fd);
      *why = "it is larger than any floppy image";
      return false;
    }
    out->insert(out->end(), buf, buf + n);
  }
  if (err != 0) *why = std::strerror(err);
  ::close(fd);
  return err == 0;
}

std::shared_ptr<Medium> MountInMemory(std::vector<uint8_t> image, const std::string& describe,
                                      std::string* error) {
  // Write-protected because a change would reach only this buffer and never the file it was
  // unpacked from.
  auto device = std::make_unique<MemoryDevice>(std::move(image), true);
  return MountFatMedium(std::move(device), describe, error);
}

}  // namespace

bool SplitMemberPath(const std::string& path, std::string* file, std::string* member) {
  if (IsRegular(path)) return false;
  // The search starts at 1 so that the archive name is never empty. For "x:y.zip:A:B", where only
  // "x:y.zip" is a regular file, the first colon fails the test and the second gives the member
  // "A:B".
  for (size_t colon = path.find(':', 1); colon != std::string::npos;
       colon = path.find(':', colon + 1)) {
    // A colon at the very end names no member, so "y.zip:" is not split.
    if (colon + 1 < path.size() && IsRegular(path.substr(0, colon))) {
      *file = path.substr(0, colon);
      *member = path.substr(colon + 1);
      return true;
    }
  }
  return false;
}

bool DiskImageOf(std::vector<uint8_t>* bytes, UnpackBudget* budget, std::string* why) {
  if (IsImdFile(bytes->data(), bytes->size())) {
    std::vector<uint8_t> raw;
    // The limit is what earlier steps left: after an ImageDisk file of 300000 bytes was read,
    // 8088608 of the 8388608 remain for its sectors.
    if (!UnpackImd(bytes->data(), bytes->size(), budget->Left(), &raw, why)) return false;
    budget->Take(raw.size());
    *bytes = std::move(raw);
  }
  FatLayout layout;
  // Only the verdict matters here, the layout is dropped. Early disks come second, so parameters
  // are added only where the boot sector has no usable ones; if both fail, the parser's reason
  // stands unless the bytes have a kind with a name.
  if (ParseBootSector(bytes->data(), bytes->size(), &layout, why)) return true;
  if (AddEarlyDiskParameters(bytes)) return true;
  // Bytes of a kind with a name are called by it.
  std::string what = KindText(KindOf(HeadOfBytes(bytes->data(), bytes->size(), bytes->size())));
  if (!what.empty()) *why = "it is " + what;
  return false;
}

std::shared_ptr<Medium> OpenSourceImage(const std::string& path, bool readOnly,
                                        std::string* error) {
  std::string file = path, member;
  // The result can be ignored: without a member both strings stay as they were, the whole path and
  // an empty member.
  SplitMemberPath(path, &file, &member);
  std::string why;
  FileHead head;
  if (!ReadFileHead(file, &head, &why)) {
    *error = "medium " + path + " cannot be read: " + why;
    return nullptr;
  }
  FileKind kind = KindOf(head);
  if (!member.empty() && !IsArchive(kind)) {
    *error = "medium " + path + ": " + file + " is not a zip or 7-Zip archive";
    return nullptr;
  }
  // The file itself is mounted, so readOnly matters on this way and on the last one; the copies in
  // memory are write-protected regardless.
  if (kind == FileKind::kFat) return OpenFatImage(file, readOnly, error);
  UnpackBudget budget;
  std::vector<uint8_t> bytes;
  if (IsCompressed(kind)) {
    if (!UnpackCompressed(file, kind, member, &budget, &bytes, &why)) {
      *error = "medium " + path + " is " + KindText(kind) + ", but " + why;
      return nullptr;
    }
    if (!DiskImageOf(&bytes, &budget, &why)) {
      *error = "medium " + path + " is a compressed file that holds no disk image: " + why;
      return nullptr;
    }
    return MountInMemory(std::move(bytes), path, error);
  }
  if (kind == FileKind::kImageDisk || kind == FileKind::kEarlyDisk) {
    if (ReadWhole(file, &budget, &bytes, &why) && DiskImageOf(&bytes, &budget, &why))
      return MountInMemory(std::move(bytes), path, error);
    *error = "medium " + path + " is " + KindText(kind) + " that holds no usable disk: " + why;
    return nullptr;
  }
  if (kind == FileKind::kPartitioned) {
    *error = "medium " + path + " is a partitioned hard-disk image, not a floppy image: give it " +
             "as a fixed disk, with -C";
    return nullptr;
  }
  // Known kinds that no branch above took are refused by name; only unknown bytes go on to the FAT
  // code.
  if (kind != FileKind::kUnknown) {
    *error = "medium " + path + " is " + KindText(kind) + ", not a floppy image";
    return nullptr;
  }
  // Raw bytes: the FAT code names what is wrong with their boot sector.
  return OpenFatImage(file, readOnly, error);
}

}  // namespace machine
