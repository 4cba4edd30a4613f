#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "machine/host_io.h"
#include "machine/media/host_dir.h"
#include "machine/media/status.h"

namespace machine {

// An open host file of a directory medium: its descriptor, and the reads,
// writes, sizes and times the medium asks of it, each through the run's host
// I/O and each failure as DOS sees it.
class HostFile {
 public:
  HostFile(UniqueFd fd, const HostIo& io) : fd_(std::move(fd)), io_(&io) {}

  int fd() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }

  // *got bytes at pos, fewer only at the end of the file.
  Status ReadAt(uint64_t pos, uint8_t* dst, uint64_t len, uint64_t* got) const;
  // As much of len at pos as the host has room for, in *put: a full disk is
  // no failure here; the caller tells DOS of the short count.
  Status WriteAt(uint64_t pos, const uint8_t* src, uint64_t len, uint64_t* put) const;
  Status Truncate(uint64_t size) const;
  Status SetTime(const struct timespec& mtime) const;
  int Stat(struct stat* st) const { return HostFstat(fd_.get(), st); }

  // The descriptor, for another owner; the file then has none.
  UniqueFd Release() { return std::move(fd_); }
  // Closes the descriptor; its failure as a write fault when the file was written.
  Status Close(bool written);

 private:
  UniqueFd fd_;
  const HostIo* io_;
};

}  // namespace machine
