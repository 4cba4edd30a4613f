/*
 * Gives byte-addressed access to a disk whose bytes lie in memory, in an image file or in a
 * stretch of another device. Reads past the end come back as a sector not found, while writes may
 * extend memory and files but never leave a partition. A partition adds its base to the offset and
 * passes the call to the disk it owns. An image file starts on a read-only descriptor, which the
 * first write swaps for a writable one that later reads use too.
 */
#include "machine/media/sector_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/host_io.h"
#include "machine/media/host_errors.h"
#include "machine/text.h"

namespace machine {

Status MemoryDevice::Read(uint64_t offset, uint8_t* dst, size_t len) {
  if (len == 0) return Status::Ok();
  // Subtracting avoids the overflow that offset + len could have: with 1024 bytes, offset 1000 and
  // len 100, 100 > 24 is refused.
  if (offset > bytes_.size() || len > bytes_.size() - offset)
    return Status::Hard(Critical::kSectorNotFound);
  std::memcpy(dst, bytes_.data() + offset, len);
  return Status::Ok();
}

Status MemoryDevice::Write(uint64_t offset, const uint8_t* src, size_t len) {
  if (writeProtected_) return Status::Hard(Critical::kWriteProtected);
  ++writes_;
  // A negative count means no limit and 0 means frozen: after FreezeAfter(2) a third write is
  // counted in writes_ and reported as done, yet changes nothing.
  if (writesLeft_ == 0 || len == 0) return Status::Ok();
  if (writesLeft_ > 0) --writesLeft_;
  if (offset + len > bytes_.size()) bytes_.resize(size_t(offset + len));
  std::memcpy(bytes_.data() + offset, src, len);
  return Status::Ok();
}

uint64_t PartitionDevice::Size() const {
  uint64_t size = disk_->Size();
  // A disk shorter than its partition shows only what it holds: base 1000, length 800 and a disk
  // of 1500 bytes give 500. The test for a disk ending before the base keeps the subtraction from
  // wrapping.
  return size <= base_ ? 0 : std::min(size - base_, length_);
}

Status PartitionDevice::Read(uint64_t offset, uint8_t* dst, size_t len) {
  if (!Inside(offset, len)) return Status::Hard(Critical::kSectorNotFound);
  return disk_->Read(base_ + offset, dst, len);
}

Status PartitionDevice::Write(uint64_t offset, const uint8_t* src, size_t len) {
  if (!Inside(offset, len)) return Status::Hard(Critical::kSectorNotFound);
  return disk_->Write(base_ + offset, src, len);
}

std::unique_ptr<FileDevice> FileDevice::Open(const std::string& path, bool readOnly,
                                             std::string* error) {
  // Non-blocking: a FIFO in the image's place must not hang the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = "medium " + path + " cannot be opened: " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = "medium " + path + " is not a regular file";
    return nullptr;
  }
  // Judged by the mode bits, since root could open such a file for writing all the same.
  bool noWriteBits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return std::unique_ptr<FileDevice>(
      new FileDevice(path, fd, uint64_t(st.st_size), readOnly || noWriteBits));
}

FileDevice::FileDevice(std::string path, int fd, uint64_t size, bool writeProtected)
    : path_(std::move(path)), fd_(fd), size_(size), writeProtected_(writeProtected) {}

FileDevice::~FileDevice() { ::close(fd_); }

Status FileDevice::Read(uint64_t offset, uint8_t* dst, size_t len) {
  int err = 0;
  size_t got = HostIo::Plain().ReadAt(fd_, dst, len, offset, &err);
  if (err != 0) return HostError(err, HostOp::kRead);
  // The image ends before the sector: the disk has no such sector.
  if (got < len) return Status::Hard(Critical::kSectorNotFound);
  return Status::Ok();
}

// Reopens the same file (not whatever now has its name) for writing.
Status FileDevice::OpenForWriting() {
  int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) {
      // Remembered, so later writes are refused without another open; other errors leave the flag
      // alone and the next write tries again.
      writeProtected_ = true;
      return Status::Hard(Critical::kWriteProtected);
    }
    return HostError(err, HostOp::kWrite);
  }
  struct stat was {
  }, now{};
  // The old descriptor is still open here, so its inode number cannot have passed to a new file.
  // On a mismatch it stays in place for reads.
  if (::fstat(fd_, &was) != 0 || ::fstat(fd, &now) != 0 || was.st_dev != now.st_dev ||
      was.st_ino != now.st_ino) {
    ::close(fd);
    return Status::Hard(Critical::kWriteFault);
  }
  ::close(fd_);
  fd_ = fd;
  writable_ = true;
  return Status::Ok();
}

Status FileDevice::Write(uint64_t offset, const uint8_t* src, size_t len) {
  if (writeProtected_) return Status::Hard(Critical::kWriteProtected);
  if (!writable_) {
    Status s = OpenForWriting();
    if (!s.ok()) return s;
  }
  int err = 0;
  size_t put = HostIo::Plain().WriteAt(fd_, src, len, offset, &err);
  // Counts what arrived even when the write failed part way: 150 of 200 bytes put at 900 turn a
  // size of 1000 into 1050.
  if (offset + put > size_) size_ = offset + put;
  return err == 0 ? Status::Ok() : HostError(err, HostOp::kWrite);
}

}  // namespace machine
