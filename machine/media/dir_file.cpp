#include "machine/media/dir_file.h"

#include <algorithm>
#include <cerrno>

#include "machine/clock.h"
#include "machine/media/host_errors.h"

namespace machine {

namespace {

constexpr uint64_t kMaxDosSize = 0xFFFFFFFFu;
// The most a closed file may hold for the writer thread to take it.
constexpr uint64_t kMaxBehind = 64 * 1024;
// The least a buffer of a file that goes behind holds: most small files fit.
constexpr size_t kBehindBufferBytes = 8 * 1024;

// The last work of a file DOS closed: the held bytes to the host, the blocks
// reserved past its end back, the time set after the last data, and the
// descriptor to the spares of its directory or closed. Each step done stays
// done, so a try after a failure goes on where it stopped.
Status FinishFile(DirFileParts& p) {
  if (!p.file || !p.file->valid()) return Status::Ok();
  Status s = p.state->held.Flush();
  if (!s.ok()) return s;
  p.state->held.Unreserve(*p.file, p.state->size);
  if (p.stamp.set()) {
    s = p.file->SetTime(p.times->FromDos(p.stamp.date(), p.stamp.time()));
    if (!s.ok()) return s;
  }
  if (p.state->unkeyedFd == p.file->fd()) p.state->unkeyedFd = -1;
  if (std::shared_ptr<SpareFds> spares = p.spares.lock()) {
    // The handle is done with its descriptor, and so with the name.
    spares->Put(p.place.hostName, p.forWrite, p.file->Release());
    return Status::Ok();
  }
  return p.file->Close(p.forWrite);
}

}  // namespace

// A fixed machine clock, not the host's, dates what a handle wrote, as of its close.
void CloseStamp::StampFrom(const MachineClock& clock) {
  if (set_ || !written_ || !clock.Fixed()) return;
  PackDosStamp(clock.Now(), &date_, &time_);
  set_ = true;
}

Status HeldClosedFile::Settle() { return FinishFile(parts_); }

DirFile::DirFile(Setup setup)
    : parts_(std::move(setup.parts)),
      writeProtected_(setup.writeProtected),
      space_(std::move(setup.space)),
      openTime_(setup.mtime),
      run_(std::move(setup.run)) {}

std::unique_ptr<DirFile> DirFile::Resume(std::unique_ptr<ClosedFile> closed,
                                         const struct timespec& mtime, Setup setup) {
  auto* held = dynamic_cast<HeldClosedFile*>(closed.get());
  if (!held) return nullptr;
  setup.parts = held->TakeParts();
  setup.parts.stamp.Reopened();
  setup.mtime = mtime;
  return std::make_unique<DirFile>(std::move(setup));
}

// A handle DOS never closed (the program ended with it open) is closed as DOS
// closes it at the program's end; what cannot be done then stays undone, and
// the file was open at the end, which the report tells.
DirFile::~DirFile() {
  if (closed_ || !parts_.file || !parts_.file->valid()) return;
  FinishFile(parts_).Ignore();
}

Status DirFile::Noted(Status s) {
  if (s.hard() && s.hostErrno != 0) run_->pending.NoteFault(parts_.place, s.hostErrno);
  return s;
}

Status DirFile::Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) {
  *got = 0;
  if (closed_) return Status::Fail(DosError::kInvalidHandle);
  Status s = Noted(parts_.state->held.Flush());
  if (!s.ok()) return s;
  run_->lastReadSize = parts_.state->size;
  uint64_t done = 0;
  s = parts_.file->ReadAt(pos, dst, len, &done);
  *got = uint32_t(done);
  return s;
}

void DirFile::Resized(uint64_t newSize) {
  if (space_) space_->Resize(parts_.state->size, newSize);
  parts_.state->size = newSize;
}

// A full disk is no error to DOS: the write stores what fits and reports the
// count, so the program sees fewer bytes written than it asked for.
Status DirFile::Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) {
  *put = 0;
  if (closed_) return Status::Fail(DosError::kInvalidHandle);
  if (!parts_.forWrite) return Status::Fail(DosError::kAccessDenied);
  parts_.stamp.Written();
  FileState& state = *parts_.state;
  uint64_t size = state.size;
  uint64_t limit = space_ ? std::min(kMaxDosSize, space_->MaxSize(size)) : kMaxDosSize;
  if (len == 0) {
    Status s = Noted(state.held.Flush());
    if (!s.ok()) return s;
    uint64_t newSize = std::min<uint64_t>(pos, limit);
    s = parts_.file->Truncate(newSize);
    if (!s.ok()) return s;
    ++state.truncations;
    Resized(newSize);
    return Status::Ok();
  }
  uint64_t end = std::min<uint64_t>(uint64_t(pos) + len, limit);
  uint64_t want = end > pos ? end - pos : 0;
  uint64_t done = 0;
  Status result = Status::Ok();
  // A new small file is held whole while the writer thread may write it.
  HeldWrites::Write w{pos,
                      src,
                      want,
                      behind_ && pos == 0 && size == 0,
                      size,
                      state.truncations,
                      run_->lastReadSize};
  if (want > 0 && state.held.Hold(parts_.file, w, &result)) {
    if (!result.ok()) return Noted(result);
    done = want;
  } else if (want > 0) {
    if (result.ok()) result = state.held.Flush();
    if (!result.ok()) return Noted(result);
    result = parts_.file->WriteAt(pos, src, want, &done);
  }
  if (done > 0 && pos + done > size) Resized(pos + done);
  *put = uint32_t(done);
  return Noted(result);
}

uint32_t DirFile::Size() { return uint32_t(std::min(parts_.state->size, kMaxDosSize)); }

// A handle keeps the date and time its directory entry had when it was
// opened, as DOS's file table does; only a handle that can write reads the
// host's time again.
Status DirFile::GetTime(uint16_t* date, uint16_t* time) {
  if (parts_.stamp.set()) {
    *date = parts_.stamp.date();
    *time = parts_.stamp.time();
    return Status::Ok();
  }
  if (!parts_.forWrite) {
    parts_.times->ToDos(openTime_, date, time);
    return Status::Ok();
  }
  Status s = Noted(parts_.state->held.Flush());
  if (!s.ok()) return s;
  struct stat st {};
  if (parts_.file->Stat(&st) != 0) return HostError(errno, HostOp::kLookup);
  parts_.times->ToDos(st.st_mtim, date, time);
  return Status::Ok();
}

Status DirFile::SetTime(uint16_t date, uint16_t time) {
  if (writeProtected_) return Status::Hard(Critical::kWriteProtected);
  parts_.stamp.Set(date, time);
  return Status::Ok();
}

// Only a file no other handle has open, all of whose held bytes fit a small
// copy and took no reserved blocks, goes behind: the writer needs nothing else
// of it. A file that holds bytes waits, closed, for the next open of its name,
// while it is the only handle and its directory's spares still stand.
DirFile::CloseRoute DirFile::Route() const {
  const HeldWrites& held = parts_.state->held;
  bool alone = parts_.state.use_count() == 1;
  if (held.empty() || !parts_.forWrite || !alone || held.target() != parts_.file)
    return CloseRoute::kFinish;
  if (behind_ && held.whole() && held.length() <= kMaxBehind && !held.reserved())
    return CloseRoute::kBehind;
  return parts_.spares.expired() ? CloseRoute::kFinish : CloseRoute::kKeep;
}

Status DirFile::HandBehind() {
  HeldWrites& held = parts_.state->held;
  BehindFile file;
  file.place = parts_.place;
  file.pos = held.pos();
  file.data = run_->pending.TakeBuffer();
  // Room to spare, so that the buffer serves the files after this one too.
  file.data.reserve(std::max(size_t(held.length()), kBehindBufferBytes));
  file.data.assign(held.bytes(), held.bytes() + held.length());
  file.setTime = parts_.stamp.set();
  if (file.setTime) file.mtime = parts_.times->FromDos(parts_.stamp.date(), parts_.stamp.time());
  FileState& state = *parts_.state;
  if (state.unkeyedFd == parts_.file->fd()) state.unkeyedFd = -1;
  file.fd = parts_.file->Release();
  if (run_->pending.HandBehind(&file)) {
    held.Forget();
    return Status::Ok();
  }
  // No writer thread after all: the file is finished here, from its own bytes.
  *parts_.file = HostFile(std::move(file.fd), run_->io);
  return FinishFile(parts_);
}

// DOS writes a handle's date and time into the directory when it closes the
// handle, so the time is set after the last data and the host keeps it. A
// failure leaves the handle as it was, for DOS to close it again on a retry.
Status DirFile::Close() {
  if (closed_ || !parts_.file) return Status::Ok();
  if (parts_.forWrite) parts_.stamp.StampFrom(run_->clock);
  Status s = Status::Ok();
  switch (Route()) {
    case CloseRoute::kBehind:
      s = HandBehind();
      break;
    case CloseRoute::kKeep:
      // A kept file failing before this one does not keep this one open.
      s = run_->pending.KeepClosed(std::make_unique<HeldClosedFile>(std::move(parts_)));
      closed_ = true;
      return s;
    case CloseRoute::kFinish:
      s = FinishFile(parts_);
      break;
  }
  if (s.ok()) closed_ = true;
  return Noted(s);
}

}  // namespace machine
