/*
 * Fails each call with ENOSYS, touching neither the descriptors nor the offsets.
 */
#include <cerrno>

#include "machine/host/copy_range.h"

namespace machine::host {

ssize_t CopyFileRange(int, off_t*, int, off_t*, size_t) {
  errno = ENOSYS;
  return -1;
}

}  // namespace machine::host
