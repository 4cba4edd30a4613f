/*
 * Mounts a tmpfs of limited size on a subdirectory of a temporary directory and fills it by
 * appending to one file.
 */
#include "support/small_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

SmallTmpfs::SmallTmpfs(const std::string& size) : dir_(base_.Sub("small")) {
  std::string options = "size=" + size;
  mounted_ = ::mount("tarn-test", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (!mounted_) why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
  // The body runs before base_ is destroyed, so the mount is gone when the directory is removed;
  // MNT_DETACH works even with files still open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallTmpfs::Fill() const {
  int fd = ::open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return errno == ENOSPC;
  char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  // Kept here because the next loop's writes set errno again.
  bool full = errno == ENOSPC;
  // The last bytes a page had room for.
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
  return full;
}

}  // namespace testing_support
