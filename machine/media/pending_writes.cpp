#include "machine/media/pending_writes.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "machine/media/host_errors.h"
#include "machine/media/quiet_thread.h"

namespace machine {

namespace {

// Files waiting at most; past this the program waits for the writer.
constexpr size_t kMaxQueued = 64;
// Failures the writer keeps for the program at most; past this it waits.
constexpr size_t kFailedRoom = kMaxQueued;
// The writer is woken once this many files wait, not for every one: each wake
// costs the program a call to the host.
constexpr size_t kWakeBatch = 32;
// Buffers of written files going back to the program for its next files, at
// most, and the largest kept: a buffer freed on the writer's thread and made
// again on the program's costs both threads the allocator's lock.
constexpr size_t kSpareBuffers = kWakeBatch;
constexpr size_t kMaxSpareBytes = 16 * 1024;

bool SamePlace(const FilePlace& p, dev_t dev, ino_t ino) {
  return p.dirDev == dev && p.dirIno == ino;
}

Status WriteFaultOf(int err) { return Status::Hard(Critical::kWriteFault).WithErrno(err); }

}  // namespace

// The thread that writes behind files. It owns them from HandBehind until it
// has written them, or until a failure goes back to the program's thread with
// the file and its errno. It takes every file waiting at each look, so that
// the two threads meet once for a run of files rather than once for each. It
// allocates nothing: the files stay in the queue while they are written, and
// the room for failures and spare buffers is made by the program's thread, so
// that a host out of memory cannot end the process here.
class PendingWrites::Writer {
 public:
  explicit Writer(const PendingWrites& owner) : owner_(owner) {
    failed_.reserve(kFailedRoom);
    spares_.reserve(kSpareBuffers);
  }

  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      held_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  bool Start() {
    // On one processor the writer would only take the program's time.
    if (UsableCpus() < 2) return false;
    try {
      thread_ = QuietThread([this] { Run(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Queues a file; a buffer of one written before comes back in *spare, if any.
  void Queue(BehindFile file, std::vector<uint8_t>* spare) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      held_ = false;
      wake_.notify_one();
      done_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    }
    queue_.push_back(std::move(file));
    if (!spares_.empty()) {
      *spare = std::move(spares_.back());
      spares_.pop_back();
    }
    if (queue_.size() >= kWakeBatch && sleeping_ && !held_) wake_.notify_one();
  }

  // Waits until the writer has every file handed over; the failed ones come back.
  std::vector<BehindFile> Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = false;
    std::vector<BehindFile> failed;
    for (;;) {
      if (!queue_.empty()) wake_.notify_one();
      done_.wait(lock, [this] { return (queue_.empty() || stalled_) && !busy_; });
      MoveFailures(&failed);
      if (queue_.empty()) return failed;
    }
  }

  std::vector<BehindFile> TakeFailed() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<BehindFile> failed;
    MoveFailures(&failed);
    return failed;
  }

  bool Any() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || busy_ || !failed_.empty();
  }

  bool HasFailed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_.empty();
  }

  // True while the writer has a file of the directory, or that one file of it.
  bool Has(dev_t dev, ino_t ino, const std::string* hostName) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto matches = [&](const FilePlace& p) {
      return SamePlace(p, dev, ino) && (!hostName || p.hostName == *hostName);
    };
    for (const BehindFile& f : queue_)
      if (matches(f.place)) return true;
    for (const BehindFile& f : failed_)
      if (matches(f.place)) return true;
    return false;
  }

  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }

 private:
  // The failures, for the program's thread, which makes room for the next.
  void MoveFailures(std::vector<BehindFile>* out) {
    for (BehindFile& f : failed_) out->push_back(std::move(f));
    failed_.clear();
    if (stalled_) {
      stalled_ = false;
      wake_.notify_one();
    }
  }

  // A written file leaves the queue; its buffer, emptied, waits for the
  // program's next file when there is room for it.
  void PopWritten() {
    std::vector<uint8_t>& data = queue_.front().data;
    if (data.capacity() > 0 && data.capacity() <= kMaxSpareBytes &&
        spares_.size() < spares_.capacity())
      spares_.push_back(std::move(data));
    queue_.pop_front();
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while ((queue_.empty() || held_ || stalled_) && !stop_) {
        sleeping_ = true;
        wake_.wait(lock);
        sleeping_ = false;
      }
      if (queue_.empty() || (stop_ && stalled_)) return;
      // Queue only appends, which leaves the files taken in place; their
      // addresses are taken now, as the deque's own map may move meanwhile.
      size_t taken = std::min(queue_.size(), batch_.size());
      for (size_t i = 0; i < taken; ++i) batch_[i] = &queue_[i];
      busy_ = true;
      lock.unlock();
      size_t written = 0;
      Status s = Status::Ok();
      while (written < taken && (s = owner_.WriteNow(*batch_[written])).ok()) ++written;
      lock.lock();
      busy_ = false;
      for (size_t i = 0; i < written; ++i) PopWritten();
      if (!s.ok() && failed_.size() == failed_.capacity()) {
        // No room for another failure: the file waits until the program takes them.
        stalled_ = true;
      } else if (!s.ok()) {
        failed_.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      done_.notify_all();
    }
  }

  const PendingWrites& owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<BehindFile> queue_;
  std::vector<BehindFile> failed_;
  std::vector<std::vector<uint8_t>> spares_;
  std::array<BehindFile*, kMaxQueued> batch_{};
  bool sleeping_ = false;
  bool held_ = false;
  bool stop_ = false;
  bool busy_ = false;
  bool stalled_ = false;  // a failed file waits for room among the failures
  std::thread thread_;
};

PendingWrites::PendingWrites(const HostIo& io, bool writerAllowed)
    : io_(io), writerAllowed_(writerAllowed) {}

// Whatever still waits is written as the run ends; what cannot be was told by
// the settle the run's end makes before this.
PendingWrites::~PendingWrites() { SettleFinally(); }

bool PendingWrites::TakeNextBehind() {
  if (filesMade_ < kFilesBeforeThread) ++filesMade_;
  return filesMade_ == kFilesBeforeThread && writerAllowed_;
}

bool PendingWrites::HandBehind(BehindFile* file) {
  if (!writerAllowed_) return false;
  if (!writer_) {
    auto writer = std::make_unique<Writer>(*this);
    if (!writer->Start()) {
      writerAllowed_ = false;
      return false;
    }
    writer_ = std::move(writer);
  }
  writer_->Queue(std::move(*file), &spareData_);
  return true;
}

bool PendingWrites::WriterRunning() const { return writer_ != nullptr; }

void PendingWrites::HoldWriterForTests() {
  filesMade_ = kFilesBeforeThread;
  if (!writer_ && writerAllowed_) {
    auto writer = std::make_unique<Writer>(*this);
    if (writer->Start()) writer_ = std::move(writer);
  }
  if (writer_) writer_->Hold();
}

// The writer's work on one file, on whichever thread tries it: the bytes at
// their place, the time, the close. Each step done is not done again.
Status PendingWrites::WriteNow(BehindFile& file) const {
  if (!file.data.empty()) {
    int err = 0;
    io_.WriteAt(file.fd.get(), file.data.data(), file.data.size(), file.pos, &err);
    if (err != 0) {
      file.err = err;
      return WriteFaultOf(err);
    }
    // Kept for a retry only while they are still to write; the buffer may
    // serve another file.
    file.data.clear();
  }
  if (file.setTime) {
    if (int err = io_.SetTime(file.fd.get(), file.mtime)) {
      file.err = err;
      return WriteFaultOf(err);
    }
    file.setTime = false;
  }
  if (file.fd.Reset() != 0) {
    file.err = errno;
    return WriteFaultOf(file.err);
  }
  file.err = 0;
  return Status::Ok();
}

void PendingWrites::TakeFailuresOfWriter() {
  if (!writer_ || !writer_->HasFailed()) return;
  for (BehindFile& f : writer_->TakeFailed()) failed_.push_back(std::move(f));
}

Status PendingWrites::Raise(const FilePlace& place, int err, bool* raised) {
  if (!*raised) faults_.push_back({place.medium, place.dosPath, err});
  *raised = true;
  return WriteFaultOf(err);
}

// A failure the program has not been told of is told first: its next try
// waits for the answer.
Status PendingWrites::SettleFailed(int medium, Mode mode, size_t from) {
  Status first = Status::Ok();
  for (size_t i = from; i < failed_.size();) {
    BehindFile& f = failed_[i];
    if (medium >= 0 && f.place.medium != medium) {
      ++i;
      continue;
    }
    bool tryNow = mode == Mode::kFinal || (mode == Mode::kCall && f.raised);
    Status s = tryNow ? WriteNow(f) : WriteFaultOf(f.err);
    if (s.ok()) {
      failed_.erase(failed_.begin() + ptrdiff_t(i));
      continue;
    }
    if (mode == Mode::kCall && first.ok()) first = Raise(f.place, f.err, &f.raised);
    ++i;
  }
  return first;
}

Status PendingWrites::SettleKept(int medium, Mode mode) {
  Status first = Status::Ok();
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (medium >= 0 && it->file->Place().medium != medium) {
      ++it;
      continue;
    }
    bool tryNow = it->err == 0 || mode == Mode::kFinal || (mode == Mode::kCall && it->raised);
    Status s = tryNow ? it->file->Settle() : WriteFaultOf(it->err);
    if (s.ok()) {
      it = kept_.erase(it);
      continue;
    }
    if (tryNow) it->err = s.hostErrno ? s.hostErrno : EIO;
    if (mode == Mode::kCall && first.ok()) first = Raise(it->file->Place(), it->err, &it->raised);
    ++it;
  }
  return first;
}

Status PendingWrites::SettleAll(Mode mode) {
  // Failures known before are tried before the writer's new ones join them;
  // a new one is told before it is tried again.
  Status s = SettleFailed(-1, mode, 0);
  size_t known = failed_.size();
  if (writer_)
    for (BehindFile& f : writer_->Drain()) failed_.push_back(std::move(f));
  Status fresh = SettleFailed(-1, mode, known);
  if (s.ok()) s = fresh;
  Status k = SettleKept(-1, mode);
  return s.ok() ? k : s;
}

Status PendingWrites::Settle() { return SettleAll(Mode::kCall); }

void PendingWrites::SettleQuietly() { SettleAll(Mode::kQuiet).Ignore(); }

void PendingWrites::SettleFinally() { SettleAll(Mode::kFinal).Ignore(); }

// Settles when anything waits in the directory, or for its one file when
// hostName is given.
Status PendingWrites::SettleIfHeld(dev_t dirDev, ino_t dirIno, const std::string* hostName) {
  auto is = [&](const FilePlace& p) {
    return SamePlace(p, dirDev, dirIno) && (!hostName || p.hostName == *hostName);
  };
  bool here =
      (writer_ && writer_->Has(dirDev, dirIno, hostName)) ||
      std::any_of(kept_.begin(), kept_.end(), [&](const Kept& k) { return is(k.file->Place()); }) ||
      std::any_of(failed_.begin(), failed_.end(), [&](const BehindFile& f) { return is(f.place); });
  return here ? Settle() : Status::Ok();
}

Status PendingWrites::SettleDir(dev_t dirDev, ino_t dirIno) {
  return SettleIfHeld(dirDev, dirIno, nullptr);
}

Status PendingWrites::SettleFile(dev_t dirDev, ino_t dirIno, const std::string& hostName) {
  return SettleIfHeld(dirDev, dirIno, &hostName);
}

bool PendingWrites::Any() const {
  return !kept_.empty() || !failed_.empty() || (writer_ && writer_->Any());
}

Status PendingWrites::KeepClosed(std::unique_ptr<ClosedFile> file) {
  Status s = SettleKept(-1, Mode::kCall);
  kept_.push_back({std::move(file), 0, false});
  return s;
}

std::unique_ptr<ClosedFile> PendingWrites::TakeClosed(const FilePlace& place) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    const FilePlace& k = it->file->Place();
    if (it->err != 0 || !SamePlace(k, place.dirDev, place.dirIno) || k.hostName != place.hostName ||
        k.medium != place.medium)
      continue;
    std::unique_ptr<ClosedFile> taken = std::move(it->file);
    kept_.erase(it);
    return taken;
  }
  return nullptr;
}

Status PendingWrites::RaiseFailures(int medium) {
  TakeFailuresOfWriter();
  if (failed_.empty() && kept_.empty()) return Status::Ok();
  Status s = SettleFailed(medium, Mode::kCall, 0);
  if (!s.ok()) return s;
  for (Kept& k : kept_)
    if (k.err != 0 && k.file->Place().medium == medium) return SettleKept(medium, Mode::kCall);
  return Status::Ok();
}

void PendingWrites::NoteFault(const FilePlace& place, int err) {
  faults_.push_back({place.medium, place.dosPath, err});
}

std::vector<UnwrittenFile> PendingWrites::Unwritten() const {
  std::vector<UnwrittenFile> out;
  auto why = [](int err) {
    return std::string("its data could not be written: ") + std::strerror(err ? err : EIO);
  };
  for (const BehindFile& f : failed_) out.push_back({f.place.medium, f.place.dosPath, why(f.err)});
  for (const Kept& k : kept_)
    if (k.err != 0) out.push_back({k.file->Place().medium, k.file->Place().dosPath, why(k.err)});
  return out;
}

}  // namespace machine
