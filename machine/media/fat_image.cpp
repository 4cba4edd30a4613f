#include "machine/media/fat_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/clock.h"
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

bool CreateFatImage(const std::string& path, const FloppyFormat& format, std::string* error) {
  // DOS FORMAT draws the serial number from the clock.
  std::vector<uint8_t> image = FormatImage(format, VolumeSerialAt(ClockNow()));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno == EEXIST ? "medium " + path + " already exists; `new` never overwrites a file"
                             : "medium " + path + " cannot be created: " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  int err = 0;
  while (done < image.size()) {
    ssize_t n =
        RetryInterrupted([&] { return ::write(fd, image.data() + done, image.size() - done); });
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += size_t(n);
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
  ssize_t n = ::pread(fd, boot, sizeof boot, 0);
  ::close(fd);
  FatLayout layout;
  std::string why;
  return n > 0 && ParseBootSector(boot, size_t(n), &layout, &why);
}

}  // namespace machine
