#include "machine/media/fat_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/clock.h"
#include "machine/host/space.h"
#include "machine/host_io.h"
#include "machine/media/fat_layout.h"
#include "machine/media/fat_medium.h"
#include "machine/media/sector_device.h"
#include "machine/text.h"

namespace machine {

std::shared_ptr<Medium> OpenFatImage(const std::string& path, bool readOnly, std::string* error) {
  std::unique_ptr<FileDevice> device = FileDevice::Open(path, readOnly, error);
  if (!device) return nullptr;
  return MountFatMedium(std::move(device), path, error);
}

namespace {

// Writes the bytes from the file's start; 0 or the error.
int WriteFromStart(int fd, const std::vector<uint8_t>& bytes) {
  int err = 0;
  HostIo::Plain().WriteAt(fd, bytes.data(), bytes.size(), 0, &err);
  return err;
}

}  // namespace

bool CreateFatImage(const std::string& path, const FloppyFormat& format, const MachineClock& clock,
                    std::string* error) {
  // DOS FORMAT draws the serial number from the clock.
  uint32_t serial = VolumeSerialAt(clock.Now());
  size_t total = size_t(format.totalSectors) * kSectorBytes;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno == EEXIST ? "medium " + path + " already exists; `new` never overwrites a file"
                             : "medium " + path + " cannot be created: " + std::strerror(errno);
    return false;
  }
  // The data area is zeros: where the host can, its space is reserved, which
  // reads back as zeros, rather than written; only the system area is.
  int err = host::Reserve(fd, false, 0, total);
  if (err == 0) {
    std::vector<uint8_t> area = FormatFloppySystemArea(format, serial);
    err = WriteFromStart(fd, area);
  } else if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL) {
    std::vector<uint8_t> image = FormatImage(format, serial);
    err = WriteFromStart(fd, image);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(path.c_str());
    *error = "medium " + path + " cannot be written: " + std::strerror(err);
    return false;
  }
  return true;
}

bool LooksLikeFatImage(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t boot[512];
  int err = 0;
  size_t n = HostIo::Plain().ReadAt(fd, boot, sizeof boot, 0, &err);
  ::close(fd);
  FatLayout layout;
  std::string why;
  return n > 0 && ParseBootSector(boot, n, &layout, &why);
}

}  // namespace machine
