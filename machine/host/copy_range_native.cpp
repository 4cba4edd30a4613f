/*
 * Passes the copy straight to the kernel's copy_file_range, with no flags.
 */
#include <unistd.h>

#include "machine/host/copy_range.h"

namespace machine::host {

ssize_t CopyFileRange(int from, off_t* in, int to, off_t* out, size_t n) {
  return ::copy_file_range(from, in, to, out, n, 0);
}

}  // namespace machine::host
