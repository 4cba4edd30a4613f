/*
 * Answers how much room an open file's host file system has and reserves space in the file ahead
 * of writing.
 */
#include <fcntl.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "machine/host/space.h"

namespace machine::host {

int SpaceOf(int fd, HostSpace* out) {
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0) return errno;
  out->totalBytes = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  // f_bavail leaves out the blocks kept for root; f_frsize is the unit of both counts.
  out->availableBytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
  return 0;
}

int Reserve(int fd, bool keepSize, uint64_t offset, uint64_t length) {
  int mode = keepSize ? FALLOC_FL_KEEP_SIZE : 0;
  while (::fallocate(fd, mode, off_t(offset), off_t(length)) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

}  // namespace machine::host
