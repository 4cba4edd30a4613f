#pragma once

#include <sys/types.h>

#include <cstddef>

namespace machine::host {

// Copies up to n bytes from in of from to out of to inside the host's kernel,
// advancing both offsets; the bytes copied, 0 at the end of from, or -1 with
// errno. ENOSYS where the host has no such copy: the caller reads and writes.
ssize_t CopyFileRange(int from, off_t* in, int to, off_t* out, size_t n);

}  // namespace machine::host
