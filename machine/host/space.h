#pragma once

#include <cstdint>

namespace machine::host {

// The size of the file system holding an open file, and the bytes an
// unprivileged writer may still use there.
struct HostSpace {
  uint64_t totalBytes = 0;
  uint64_t availableBytes = 0;
};

// 0, or the errno of the failed query.
int SpaceOf(int fd, HostSpace* out);

// Reserves the bytes [offset, offset + length) of the file (keepSize: without
// growing its size); 0, or an errno. EOPNOTSUPP where the host reserves
// nothing ahead, and the caller writes instead.
int Reserve(int fd, bool keepSize, uint64_t offset, uint64_t length);

}  // namespace machine::host
