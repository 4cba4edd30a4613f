/*
 * Carries out host reads, writes, creations, renames and time changes through system calls, and
 * lets a test make a chosen change fail. Positioned and sequential transfers share two loops,
 * which go on after short or interrupted calls and return the byte count beside an error code.
 * Changes ask Injected before the system call, so an injected failure leaves the host untouched;
 * reads do not ask.
 */
#include "machine/host_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace machine {

// fetch_add returns the old count, so the first change is number 1 and a failAt_ of 0 matches
// none. Each number is drawn once, even when threads share the counter.
int HostFaults::Count(HostChange) {
  uint64_t n = seen_.fetch_add(1) + 1;
  uint64_t at = failAt_.load();
  if (at == 0 || n != at) return 0;
  return err_.load();
}

const HostIo& HostIo::Plain() {
  static const HostIo plain;
  return plain;
}

namespace {

// Reads until len bytes, the end of the file or an error; step reads at an
// offset from the start.
template <typename Step>
size_t ReadLoop(void* dst, size_t len, int* err, Step step) {
  *err = 0;
  size_t done = 0;
  while (done < len) {
    ssize_t n = step(static_cast<char*>(dst) + done, len - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      break;
    }
    // A read of 0 bytes is the end of the file: the count comes back short with *err still 0.
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

// Writes until len bytes are out or a call fails. *err is set only on failure, so the caller must
// clear it first; the 0 from Injected does that.
template <typename Step>
size_t WriteLoop(const void* src, size_t len, int* err, Step step) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = step(static_cast<const char*>(src) + done, len - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error has met the end of the room.
      *err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  return done;
}

}  // namespace

size_t HostIo::ReadAt(int fd, void* dst, size_t len, uint64_t offset, int* err) const {
  return ReadLoop(dst, len, err, [&](char* at, size_t n, size_t done) {
    return ::pread(fd, at, n, off_t(offset + done));
  });
}

size_t HostIo::Read(int fd, void* dst, size_t len, int* err) const {
  return ReadLoop(dst, len, err, [&](char* at, size_t n, size_t) { return ::read(fd, at, n); });
}

size_t HostIo::WriteAt(int fd, const void* src, size_t len, uint64_t offset, int* err) const {
  *err = Injected(HostChange::kWrite);
  if (*err != 0) return 0;
  return WriteLoop(src, len, err, [&](const char* at, size_t n, size_t done) {
    return ::pwrite(fd, at, n, off_t(offset + done));
  });
}

size_t HostIo::Write(int fd, const void* src, size_t len, int* err) const {
  *err = Injected(HostChange::kWrite);
  if (*err != 0) return 0;
  return WriteLoop(src, len, err,
                   [&](const char* at, size_t n, size_t) { return ::write(fd, at, n); });
}

int HostIo::SetTime(int fd, const struct timespec& mtime) const {
  if (int err = Injected(HostChange::kSetTime)) return err;
  struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  return ::futimens(fd, times) == 0 ? 0 : errno;
}

int HostIo::OpenAt(int dirFd, const char* name, int flags, unsigned mode) const {
  // Only an open with O_CREAT takes a number from HostFaults; others leave the count unchanged.
  if (flags & O_CREAT) {
    if (int err = Injected(HostChange::kCreate)) {
      // Set by hand, so that an injected failure reaches the caller just as one from openat does.
      errno = err;
      return -1;
    }
  }
  int fd;
  do {
    fd = ::openat(dirFd, name, flags, mode_t(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int HostIo::MakeDirAt(int dirFd, const char* name, unsigned mode) const {
  if (int err = Injected(HostChange::kCreate)) {
    errno = err;
    return -1;
  }
  return ::mkdirat(dirFd, name, mode_t(mode));
}

int HostIo::RenameAt(int fromDir, const char* from, int toDir, const char* to) const {
  if (int err = Injected(HostChange::kRename)) {
    errno = err;
    return -1;
  }
  return ::renameat(fromDir, from, toDir, to);
}

}  // namespace machine
