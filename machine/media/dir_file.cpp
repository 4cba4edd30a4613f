#include "machine/media/dir_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/media/host_errors.h"

namespace machine {

namespace {

constexpr uint64_t kMaxDosSize = 0xFFFFFFFFu;

}  // namespace

DirFile::DirFile(UniqueFd fd, bool forWrite, bool writeProtected, std::shared_ptr<FileState> state,
                 std::shared_ptr<DirSpace> space)
    : fd_(std::move(fd)),
      forWrite_(forWrite),
      writeProtected_(writeProtected),
      state_(std::move(state)),
      space_(std::move(space)) {}

DirFile::~DirFile() { Close(); }

Status DirFile::Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) {
  *got = 0;
  if (!fd_.valid()) return Status::Fail(DosError::kInvalidHandle);
  uint32_t done = 0;
  while (done < len) {
    ssize_t n = ::pread(fd_.get(), dst + done, len - done, off_t(pos) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return HostError(errno, HostOp::kRead);
    if (n == 0) break;
    done += uint32_t(n);
  }
  *got = done;
  return Status::Ok();
}

void DirFile::Resized(uint64_t newSize) {
  if (space_) space_->Resize(state_->size, newSize);
  state_->size = newSize;
}

// A full disk is no error to DOS: the write stores what fits and reports the
// count, so the program sees fewer bytes written than it asked for.
Status DirFile::Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) {
  *put = 0;
  if (!fd_.valid()) return Status::Fail(DosError::kInvalidHandle);
  if (!forWrite_) return Status::Fail(DosError::kAccessDenied);
  uint64_t size = state_->size;
  uint64_t limit = space_ ? std::min(kMaxDosSize, space_->MaxSize(size)) : kMaxDosSize;
  if (len == 0) {
    uint64_t newSize = std::min<uint64_t>(pos, limit);
    if (::ftruncate(fd_.get(), off_t(newSize)) != 0) return HostError(errno, HostOp::kWrite);
    Resized(newSize);
    return Status::Ok();
  }
  uint64_t end = std::min<uint64_t>(uint64_t(pos) + len, limit);
  uint64_t want = end > pos ? end - pos : 0;
  uint64_t done = 0;
  Status result = Status::Ok();
  while (done < want) {
    ssize_t n = ::pwrite(fd_.get(), src + done, want - done, off_t(pos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT)) break;
    if (n < 0) {
      result = HostError(errno, HostOp::kWrite);
      break;
    }
    done += uint64_t(n);
  }
  if (done > 0 && pos + done > size) Resized(pos + done);
  *put = uint32_t(done);
  return result;
}

uint32_t DirFile::Size() { return uint32_t(std::min(state_->size, kMaxDosSize)); }

Status DirFile::GetTime(uint16_t* date, uint16_t* time) {
  if (timeSet_) {
    *date = date_;
    *time = time_;
    return Status::Ok();
  }
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) return HostError(errno, HostOp::kLookup);
  ToDosTime(st.st_mtim, date, time);
  return Status::Ok();
}

Status DirFile::SetTime(uint16_t date, uint16_t time) {
  if (writeProtected_) return Status::Hard(Critical::kWriteProtected);
  date_ = date;
  time_ = time;
  timeSet_ = true;
  return Status::Ok();
}

// DOS writes a handle's date and time into the directory when it closes the
// handle, so the time is set after the last data and the host keeps it.
Status DirFile::Close() {
  if (!fd_.valid()) return Status::Ok();
  Status result = Status::Ok();
  if (timeSet_) {
    struct timespec times[2] = {{0, UTIME_OMIT}, FromDosTime(date_, time_)};
    if (::futimens(fd_.get(), times) != 0) result = HostError(errno, HostOp::kWrite);
  }
  if (fd_.Reset() != 0 && result.ok())
    result = HostError(errno, forWrite_ ? HostOp::kWrite : HostOp::kRead);
  return result;
}

}  // namespace machine
