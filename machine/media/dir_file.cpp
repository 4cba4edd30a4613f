#include "machine/media/dir_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/clock.h"
#include "machine/host_buffers.h"
#include "machine/media/host_errors.h"
#include "machine/media/write_behind.h"
#include "machine/text.h"

namespace machine {

namespace {

constexpr uint64_t kMaxDosSize = 0xFFFFFFFFu;
// A write at least this long starts a run worth holding back; shorter ones,
// like a small file written whole, go straight to the host, except the first
// write of a new file that the writer thread is to write out (BehindIn).
constexpr uint64_t kMinHold = 32 * 1024;
// The most a closed file may hold for the writer thread to take it.
constexpr uint64_t kMaxBehind = 64 * 1024;

// The one closed handle that still holds data, and its host file's identity.
std::unique_ptr<DirFile> waiting;
dev_t waitingDev = 0;
ino_t waitingIno = 0;
bool lostData = false;

}  // namespace

Status SettleClosedFiles() {
  Status behind = WaitBehind();
  Status s = waiting && waiting->Closed() ? waiting->Flush() : Status::Ok();
  waiting.reset();
  return behind.ok() ? s : behind;
}

void SettleClosedFilesOrRemember() {
  if (!SettleClosedFiles().ok()) lostData = true;
}

bool LostClosedFileData() { return lostData; }

Status SettleClosedFile(const struct stat& st, bool* settled) {
  if (settled) *settled = false;
  if (!waiting || !waiting->Closed() || st.st_dev != waitingDev || st.st_ino != waitingIno)
    return Status::Ok();
  if (settled) *settled = true;
  return SettleClosedFiles();
}

void DirFile::HeldFree::operator()(uint8_t* p) const { GiveHostBuffer(p); }

DirFile::DirFile(UniqueFd fd, bool forWrite, bool writeProtected, std::shared_ptr<FileState> state,
                 std::shared_ptr<DirSpace> space, std::shared_ptr<DosTimeCache> times,
                 const struct timespec& mtime)
    : fd_(std::move(fd)),
      forWrite_(forWrite),
      writeProtected_(writeProtected),
      state_(std::move(state)),
      space_(std::move(space)),
      times_(std::move(times)),
      openTime_(mtime) {}

DirFile::DirFile(DirFile&& o) noexcept
    : fd_(std::move(o.fd_)),
      forWrite_(o.forWrite_),
      writeProtected_(o.writeProtected_),
      state_(std::move(o.state_)),
      space_(std::move(o.space_)),
      times_(std::move(o.times_)),
      openTime_(o.openTime_),
      timeSet_(o.timeSet_),
      written_(o.written_),
      timeOwed_(o.timeOwed_),
      closed_(o.closed_),
      date_(o.date_),
      time_(o.time_),
      held_(std::move(o.held_)),
      heldPos_(o.heldPos_),
      heldLen_(o.heldLen_),
      running_(o.running_),
      runEnd_(o.runEnd_),
      reservedEnd_(o.reservedEnd_),
      runTruncations_(o.runTruncations_),
      reservedMax_(o.reservedMax_),
      canReserve_(o.canReserve_),
      spares_(std::move(o.spares_)),
      hostName_(std::move(o.hostName_)),
      identified_(o.identified_),
      dev_(o.dev_),
      ino_(o.ino_) {
  if (state_->holder == &o) state_->holder = this;
  o.heldLen_ = 0;
}

DirFile::~DirFile() {
  if (!fd_.valid()) return;
  if (!closed_) StampFromClock();
  Finish().Ignore();
}

// A fixed machine clock, not the host's, dates what this handle wrote, as of its close.
void DirFile::StampFromClock() {
  if (timeSet_ || !written_ || !ClockFixed()) return;
  PackDosStamp(ClockNow(), &date_, &time_);
  timeSet_ = true;
}

std::unique_ptr<DirFile> DirFile::TakeClosed(const std::shared_ptr<SpareFds>& spares,
                                             const std::string& hostName) {
  if (!waiting || !waiting->Closed() || waiting->hostName_ != hostName ||
      waiting->spares_.lock() != spares)
    return nullptr;
  return std::move(waiting);
}

void DirFile::Reopen(const struct timespec& mtime) {
  closed_ = false;
  openTime_ = mtime;
  written_ = false;
  timeOwed_ = timeSet_;
}

Status DirFile::Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) {
  *got = 0;
  if (!fd_.valid()) return Status::Fail(DosError::kInvalidHandle);
  Status s = FlushHolder();
  if (!s.ok()) return s;
  uint32_t done = 0;
  while (done < len) {
    ssize_t n = RetryInterrupted(
        [&] { return ::pread(fd_.get(), dst + done, len - done, off_t(pos) + done); });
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

Status DirFile::FlushHolder() { return state_->holder ? state_->holder->Flush() : Status::Ok(); }

Status DirFile::WriteHeld() {
  if (heldLen_ == 0) return Status::Ok();
  uint64_t done = 0;
  Status s = WriteThrough(heldPos_, held_.get() + heldPos_ % kHeldBytes, heldLen_, &done);
  // The blocks were reserved; a host that refuses them now has failed.
  if (s.ok() && done < heldLen_) s = Status::Hard(Critical::kWriteFault);
  heldLen_ = 0;
  if (state_->holder == this) state_->holder = nullptr;
  return s;
}

Status DirFile::Flush() {
  if (closed_) return Finish();
  running_ = false;
  return WriteHeld();
}

bool DirFile::Hold(uint64_t pos, const uint8_t* src, uint64_t len, Status* status) {
  if (state_->holder && state_->holder != this) return false;
  bool continues = running_ && pos == runEnd_ && runTruncations_ == state_->truncations;
  if (!continues) {
    // A new small file is held whole when the writer thread may write it.
    if (len < kMinHold && !(behind_ && pos == 0 && state_->size == 0)) return false;
    *status = Flush();
    if (!status->ok()) return true;
    reservedEnd_ = pos;
  }
  if (!held_) {
    held_.reset(TakeHostBuffer());
    if (!held_) return false;
  }
  uint64_t end = pos + len;
  if (end > reservedEnd_ && !Cover(end)) {
    *status = Flush();
    Unreserve();
    return false;
  }
  running_ = true;
  runTruncations_ = state_->truncations;
  uint64_t done = 0;
  while (done < len) {
    if (heldLen_ == 0) heldPos_ = pos + done;
    uint64_t at = heldPos_ % kHeldBytes + heldLen_;
    uint64_t n = std::min(kHeldBytes - at, len - done);
    std::memcpy(held_.get() + at, src + done, size_t(n));
    heldLen_ += n;
    done += n;
    state_->holder = this;
    if (at + n == kHeldBytes) {
      *status = WriteHeld();
      if (!status->ok()) return true;
    }
  }
  runEnd_ = end;
  return true;
}

Status DirFile::WriteThrough(uint64_t pos, const uint8_t* src, uint64_t len, uint64_t* done) {
  *done = 0;
  while (*done < len) {
    ssize_t n = RetryInterrupted(
        [&] { return ::pwrite(fd_.get(), src + *done, size_t(len - *done), off_t(pos + *done)); });
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT)) break;
    if (n < 0) return HostError(errno, HostOp::kWrite);
    *done += uint64_t(n);
  }
  return Status::Ok();
}

// A full disk is no error to DOS: the write stores what fits and reports the
// count, so the program sees fewer bytes written than it asked for.
Status DirFile::Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) {
  *put = 0;
  if (!fd_.valid()) return Status::Fail(DosError::kInvalidHandle);
  if (!forWrite_) return Status::Fail(DosError::kAccessDenied);
  written_ = true;
  // DOS stamps a written file when it closes, whatever an earlier handle set.
  if (timeOwed_) timeSet_ = timeOwed_ = false;
  uint64_t size = state_->size;
  uint64_t limit = space_ ? std::min(kMaxDosSize, space_->MaxSize(size)) : kMaxDosSize;
  if (len == 0) {
    Status s = FlushHolder();
    if (!s.ok()) return s;
    uint64_t newSize = std::min<uint64_t>(pos, limit);
    if (::ftruncate(fd_.get(), off_t(newSize)) != 0) return HostError(errno, HostOp::kWrite);
    ++state_->truncations;
    Resized(newSize);
    return Status::Ok();
  }
  uint64_t end = std::min<uint64_t>(uint64_t(pos) + len, limit);
  uint64_t want = end > pos ? end - pos : 0;
  uint64_t done = 0;
  Status result = Status::Ok();
  if (want > 0 && Hold(pos, src, want, &result)) {
    if (!result.ok()) return result;
    done = want;
  } else if (want > 0) {
    if (result.ok()) result = FlushHolder();
    if (!result.ok()) return result;
    result = WriteThrough(pos, src, want, &done);
  }
  if (done > 0 && pos + done > size) Resized(pos + done);
  *put = uint32_t(done);
  return result;
}

uint32_t DirFile::Size() { return uint32_t(std::min(state_->size, kMaxDosSize)); }

// A handle keeps the date and time its directory entry had when it was
// opened, as DOS's file table does; only a handle that can write reads the
// host's time again.
Status DirFile::GetTime(uint16_t* date, uint16_t* time) {
  if (timeSet_) {
    *date = date_;
    *time = time_;
    return Status::Ok();
  }
  if (!forWrite_) {
    times_->ToDos(openTime_, date, time);
    return Status::Ok();
  }
  Status s = FlushHolder();
  if (!s.ok()) return s;
  struct stat st {};
  if (HostFstat(fd_.get(), &st) != 0) return HostError(errno, HostOp::kLookup);
  times_->ToDos(st.st_mtim, date, time);
  return Status::Ok();
}

Status DirFile::SetTime(uint16_t date, uint16_t time) {
  if (writeProtected_) return Status::Hard(Critical::kWriteProtected);
  date_ = date;
  time_ = time;
  timeSet_ = true;
  timeOwed_ = false;
  return Status::Ok();
}

// DOS writes a handle's date and time into the directory when it closes the
// handle, so the time is set after the last data and the host keeps it. A
// handle that holds data waits, closed, for the next open of its name; its
// blocks are reserved, so writing them later cannot fail for want of room.
Status DirFile::Close() {
  if (!fd_.valid() || closed_) return Status::Ok();
  StampFromClock();
  if (HandBehind()) return Status::Ok();
  if (heldLen_ == 0 || !forWrite_ || spares_.expired()) return Finish();
  Status s = SettleClosedFiles();
  struct stat st {};
  if (!s.ok() || (!identified_ && HostFstat(fd_.get(), &st) != 0)) {
    Status f = Finish();
    return s.ok() ? f : s;
  }
  if (!identified_) {
    identified_ = true;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  waitingDev = dev_;
  waitingIno = ino_;
  closed_ = true;
  waiting.reset(new DirFile(std::move(*this)));
  return Status::Ok();
}

// Only a file no other handle has open, all of whose held bytes fit a small
// copy and took no reserved blocks, goes: the writer needs nothing else of it.
bool DirFile::HandBehind() {
  if (!behind_ || heldLen_ == 0 || heldLen_ > kMaxBehind || reservedMax_ != 0 ||
      state_.use_count() != 1 || !CanWriteBehind())
    return false;
  BehindFile file;
  file.pos = heldPos_;
  const uint8_t* at = held_.get() + heldPos_ % kHeldBytes;
  file.data.assign(at, at + heldLen_);
  file.setTime = timeSet_;
  if (timeSet_) file.mtime = times_->FromDos(date_, time_);
  file.dirDev = dirDev_;
  file.dirIno = dirIno_;
  if (state_->unkeyedFd == fd_.get()) state_->unkeyedFd = -1;
  file.fd = std::move(fd_);
  heldLen_ = 0;
  running_ = false;
  if (state_->holder == this) state_->holder = nullptr;
  held_.reset();
  WriteBehind(std::move(file));
  return true;
}

Status DirFile::Finish() {
  closed_ = false;
  running_ = false;
  Status result = WriteHeld();
  held_.reset();
  Unreserve();
  if (timeSet_) {
    struct timespec times[2] = {{0, UTIME_OMIT}, times_->FromDos(date_, time_)};
    if (::futimens(fd_.get(), times) != 0 && result.ok()) result = HostError(errno, HostOp::kWrite);
  }
  if (state_->unkeyedFd == fd_.get()) state_->unkeyedFd = -1;
  if (std::shared_ptr<SpareFds> spares = spares_.lock(); spares && result.ok()) {
    // The handle is done with its descriptor, and so with the name.
    spares->Put(std::move(hostName_), forWrite_, std::move(fd_));
    return result;
  }
  if (fd_.Reset() != 0 && result.ok())
    result = HostError(errno, forWrite_ ? HostOp::kWrite : HostOp::kRead);
  return result;
}

}  // namespace machine
