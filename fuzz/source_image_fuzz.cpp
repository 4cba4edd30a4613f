// Feeds arbitrary bytes as a floppy image file through the source-image
// opener, which recognises them (raw FAT, early disk, ImageDisk, gzip, xz,
// bzip2, lzma, zstd, zip, 7-Zip) and unpacks them into memory within the
// bound; an archive is also opened for its member DISK.IMG. Whatever opens
// is write-protected and is read through; whatever is refused says why.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/medium.h"
#include "machine/media/source_image.h"

namespace {

void ReadThrough(machine::Medium& m) {
  std::vector<machine::DirEntry> entries;
  if (!m.List({}, &entries).ok()) return;
  std::vector<uint8_t> buf(4096);
  for (const machine::DirEntry& e : entries) {
    std::unique_ptr<machine::MediumFile> f;
    if (!m.Open({e.name}, false, &f).ok()) continue;
    uint32_t got = 0;
    f->Read(0, buf.data(), uint32_t(buf.size()), &got).Ignore();
    f->Close().Ignore();
  }
  std::unique_ptr<machine::MediumFile> f;
  if (m.Create({"NEW.TXT"}, 0, &f).ok()) std::abort();
}

void Open(const std::string& path) {
  std::string error;
  std::shared_ptr<machine::Medium> m = machine::OpenSourceImage(path, true, &error);
  if (!m) {
    if (error.empty()) std::abort();
    return;
  }
  if (!m->WriteProtected()) std::abort();
  ReadThrough(*m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The opener reads files by name: the bytes become one in memory.
  static const int fd = ::memfd_create("source-image", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
    std::abort();
  Open(path);
  bool archive =
      size >= 4 && ((data[0] == 'P' && data[1] == 'K') || (data[0] == '7' && data[1] == 'z'));
  if (archive) Open(path + ":DISK.IMG");
  return 0;
}
