#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

struct timespec;

namespace machine {

// The host operations that change what a disk holds, which a test can make fail.
enum class HostChange : uint8_t { kWrite, kCreate, kRename, kSetTime };

// Makes one chosen host change of a run fail, for tests: the nth counted from
// the first (every kind counts), once, with the error given. Threads may share it.
class HostFaults {
 public:
  void FailNth(uint64_t nth, int err) {
    failAt_.store(nth);
    err_.store(err);
  }
  // Counts a change; the error it is to fail with, or 0.
  int Count(HostChange kind);
  // The changes counted so far.
  uint64_t Seen() const { return seen_.load(); }

 private:
  std::atomic<uint64_t> seen_{0};
  std::atomic<uint64_t> failAt_{0};
  std::atomic<int> err_{0};
};

// The one home of host reads and writes: whole buffers, calls a signal
// interrupted made again, at an offset or at the descriptor's position. Each
// run has one, carrying the faults its tests inject; Plain() has none.
class HostIo {
 public:
  explicit HostIo(HostFaults* faults = nullptr) : faults_(faults) {}
  static const HostIo& Plain();

  // Up to len bytes at offset, fewer only at the end of the file; *err is 0,
  // or the errno of a failure after the bytes returned.
  size_t ReadAt(int fd, void* dst, size_t len, uint64_t offset, int* err) const;
  // All of len at offset, or the bytes written before the errno in *err
  // (ENOSPC or EDQUOT when the host has no room left).
  size_t WriteAt(int fd, const void* src, size_t len, uint64_t offset, int* err) const;
  // The same at the descriptor's own position: pipes, terminals, new files.
  size_t Write(int fd, const void* src, size_t len, int* err) const;
  size_t Read(int fd, void* dst, size_t len, int* err) const;
  // The modification time, the access time left alone; 0 or an errno.
  int SetTime(int fd, const struct timespec& mtime) const;
  // openat(2); with O_CREAT a change a test can fail. A descriptor, or -1 with errno.
  int OpenAt(int dirFd, const char* name, int flags, unsigned mode = 0) const;
  int MakeDirAt(int dirFd, const char* name, unsigned mode) const;
  int RenameAt(int fromDir, const char* from, int toDir, const char* to) const;

 private:
  // The error a test makes this change fail with, or 0.
  int Injected(HostChange kind) const { return faults_ ? faults_->Count(kind) : 0; }

  HostFaults* faults_;
};

}  // namespace machine
