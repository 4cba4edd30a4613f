#include "machine/media/held_writes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/host/space.h"

namespace machine {

namespace {

// A write at least this long starts a run worth holding back; shorter ones,
// like a small file written whole, go straight to the host, except the first
// write of a new small file (wholeSmall).
constexpr uint64_t kMinHold = 32 * 1024;
constexpr uint64_t kReserveBytes = 256 * 1024;
// Past kReserveFrom, blocks are reserved ahead of the data by as much again as
// the file holds, up to kMaxReserveAhead: writes into reserved blocks spare the
// host its work for every block, far more than the reserving costs. A smaller
// file is not worth the two calls, to reserve and to give back.
constexpr uint64_t kReserveFrom = 512 * 1024;
constexpr uint64_t kMaxReserveAhead = 8 * 1024 * 1024;
// A run expected to reach a size reserves up to it at once, at most this far
// ahead: giving back blocks reserved past the end costs the host more than
// reserving them, so a step that ends where the file does pays.
constexpr uint64_t kMaxExpectedAhead = 64 * 1024 * 1024;
constexpr uint64_t kBlockBytes = 4096;
// A host that cannot reserve, with this much room free, takes the held bytes:
// far more than is ever held back at once.
constexpr uint64_t kSpareRoom = 128 * 1024 * 1024;
// The writer thread takes a run once its file reaches this size, or from the
// start when the file read last, most often its source, is as large. Its
// hand-overs cost the host processor time of their own, which only a long
// run repays in time saved.
constexpr uint64_t kWriterFrom = 16 * 1024 * 1024;

uint64_t AlignUp(uint64_t n, uint64_t step) { return (n + step - 1) / step * step; }

}  // namespace

HeldWrites::~HeldWrites() {
  if (writer_.Serves(this))
    writer_.Abandon(buffer_);
  else
    buffers_.Give(buffer_);
}

bool HeldWrites::Hold(const std::shared_ptr<HostFile>& file, const Write& w, Status* status) {
  const uint64_t pos = w.pos;
  const uint64_t len = w.len;
  bool continues =
      running_ && target_ == file && pos == runEnd_ && runTruncations_ == w.truncations;
  if (!continues) {
    if (len < kMinHold && !w.wholeSmall) return false;
    *status = Flush();
    if (!status->ok()) return true;
    reservedEnd_ = pos;
  }
  if (!buffer_) {
    buffer_ = buffers_.Take();
    if (!buffer_) return false;
  }
  target_ = file;
  uint64_t end = pos + len;
  if (end > reservedEnd_ && !Cover(end, w.expected)) {
    *status = Flush();
    if (status->ok()) Unreserve(*file, w.size);
    return !status->ok();
  }
  running_ = true;
  runTruncations_ = w.truncations;
  runExpected_ = w.expected;
  uint64_t done = 0;
  while (done < len) {
    if (len_ == 0) pos_ = pos + done;
    uint64_t at = pos_ % kBytes + len_;
    uint64_t n = std::min(kBytes - at, len - done);
    std::memcpy(buffer_ + at, w.src + done, size_t(n));
    len_ += n;
    done += n;
    if (at + n == kBytes) {
      *status = HandOver();
      if (!status->ok()) {
        // The call that brought them fails: its bytes go, the earlier ones
        // stay held, and the call made again brings its own once more.
        len_ -= n;
        return true;
      }
    }
  }
  runEnd_ = end;
  return true;
}

Status HeldWrites::WriteOut() {
  if (len_ == 0) return Status::Ok();
  Status s = WriteReservedPiece(*target_, pos_, bytes(), len_);
  if (!s.ok()) return s;
  len_ = 0;
  return s;
}

Status HeldWrites::HandOver() {
  if (!writer_.Serves(this)) {
    bool longRun = std::max(runExpected_, pos_ + len_) >= kWriterFrom;
    Status s = WriteOut();
    if (!s.ok() || !longRun || !writer_.Serve(this)) return s;
    // The run goes on in the writer's buffers.
    uint8_t* next = writer_.Take(&s);
    if (!next) {
      writer_.Leave(nullptr);
      return Status::Ok();
    }
    buffers_.Give(buffer_);
    buffer_ = next;
    return Status::Ok();
  }
  Status s = Status::Ok();
  uint8_t* next = writer_.Take(&s);
  if (!next) return s;
  writer_.Queue(buffer_, target_.get(), pos_, len_);
  buffer_ = next;
  len_ = 0;
  return Status::Ok();
}

Status HeldWrites::Flush() {
  running_ = false;
  if (!writer_.Serves(this)) return WriteOut();
  Status s = writer_.Drain();
  if (s.ok()) s = WriteOut();
  if (!s.ok()) return s;
  writer_.Leave(buffer_);
  buffer_ = nullptr;
  return Status::Ok();
}

bool HeldWrites::MoveOff() {
  uint8_t* own = buffers_.Take();
  if (!own) return false;
  std::memcpy(own + pos_ % kBytes, bytes(), size_t(len_));
  writer_.Leave(buffer_);
  buffer_ = own;
  return true;
}

void HeldWrites::Forget() {
  len_ = 0;
  running_ = false;
  buffers_.Give(buffer_);
  buffer_ = nullptr;
}

// Truncating to the size the file has frees what lies beyond; only when
// nothing is held back is the host's size the one DOS sees.
void HeldWrites::Unreserve(const HostFile& file, uint64_t size) {
  // Blocks reserved within the file's last block are the file's own.
  if (reservedMax_ > AlignUp(size, kBlockBytes) && empty()) {
    if (::ftruncate(file.fd(), off_t(size)) == 0) reservedMax_ = 0;
  }
}

bool HeldWrites::UnreservedRoom(uint64_t bytes) {
  if (!budget_.known || budget_.dev != dev_ || budget_.left < bytes) {
    host::HostSpace space;
    if (host::SpaceOf(target_->fd(), &space) != 0) return false;
    uint64_t room = space.availableBytes;
    budget_ = {true, dev_, room > kSpareRoom ? room - kSpareRoom : 0};
    if (budget_.left < bytes) return false;
  }
  budget_.left -= bytes;
  return true;
}

bool HeldWrites::Cover(uint64_t end, uint64_t expected) {
  uint64_t to = AlignUp(end, kBytes);
  bool toExpected = expected >= end && expected >= kReserveFrom;
  if (end < kReserveFrom && !toExpected && UnreservedRoom(to - reservedEnd_)) {
    reservedEnd_ = to;
    return true;
  }
  if (canReserve_) {
    // Near full, the step ahead may not fit where the run itself does.
    uint64_t ahead = std::min(end, kMaxReserveAhead);
    uint64_t step = AlignUp(end + ahead, kReserveBytes);
    if (toExpected)
      step =
          std::min(AlignUp(expected, kBlockBytes), AlignUp(end + kMaxExpectedAhead, kBlockBytes));
    for (uint64_t upTo : {step, AlignUp(end, kReserveBytes)}) {
      if (upTo <= reservedEnd_) continue;
      // A step refused part-way may still hold blocks a direct write needs.
      reservedMax_ = std::max(reservedMax_, upTo);
      int err = host::Reserve(target_->fd(), true, reservedEnd_, upTo - reservedEnd_);
      if (err == 0) {
        reservedEnd_ = upTo;
        return true;
      }
      if (err != ENOSPC && err != EDQUOT) {
        canReserve_ = false;
        break;
      }
    }
    if (canReserve_) return false;
  }
  if (end < kReserveFrom || !UnreservedRoom(to - reservedEnd_)) return false;
  reservedEnd_ = to;
  return true;
}

}  // namespace machine
