/*
 * Passes each request to the open descriptor and turns a failing errno into a DOS status, naming
 * the operation because HostError falls back on it for an errno it does not list.
 */
#include "machine/media/host_file.h"

#include <unistd.h>

#include <cerrno>

#include "machine/media/host_errors.h"

namespace machine {

Status HostFile::ReadAt(uint64_t pos, uint8_t* dst, uint64_t len, uint64_t* got) const {
  int err = 0;
  *got = io_->ReadAt(fd_.get(), dst, size_t(len), pos, &err);
  return err == 0 ? Status::Ok() : HostError(err, HostOp::kRead);
}

Status HostFile::WriteAt(uint64_t pos, const uint8_t* src, uint64_t len, uint64_t* put) const {
  int err = 0;
  *put = io_->WriteAt(fd_.get(), src, size_t(len), pos, &err);
  // *put already holds the short count, so Ok alone does not mean that all of len was written.
  if (err == 0 || err == ENOSPC || err == EDQUOT) return Status::Ok();
  return HostError(err, HostOp::kWrite);
}

Status HostFile::Truncate(uint64_t size) const {
  if (::ftruncate(fd_.get(), off_t(size)) != 0) return HostError(errno, HostOp::kWrite);
  return Status::Ok();
}

Status HostFile::SetTime(const struct timespec& mtime) const {
  int err = io_->SetTime(fd_.get(), mtime);
  return err == 0 ? Status::Ok() : HostError(err, HostOp::kWrite);
}

// Reset gives up the descriptor even when close fails, so a second call returns Ok.
Status HostFile::Close(bool written) {
  if (fd_.Reset() == 0) return Status::Ok();
  return HostError(errno, written ? HostOp::kWrite : HostOp::kRead);
}

}  // namespace machine
