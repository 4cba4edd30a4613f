/*
 * Writes small closed files on one helper thread while the program goes on. WriteBehind puts a
 * file in a bounded queue; the thread takes the oldest, writes its bytes, sets its time and closes
 * it. A failure is kept until a wait hands it over as a write fault, without saying which file it
 * was. CanWriteBehind or WriteNewFileBehind must have returned true before WriteBehind is called,
 * since queueing does not start the thread and a wait would then never end.
 */
#include "machine/media/write_behind.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "machine/media/host_errors.h"
#include "machine/media/quiet_thread.h"
#include "machine/text.h"

namespace machine {

namespace {

// After its last file the writer looks for the next this long before it
// sleeps: a copy hands over a file every few microseconds, and waking a
// sleeping thread costs the program a call to the host each time.
constexpr auto kSpin = std::chrono::microseconds(200);
// Files waiting at most; past this the program waits for the writer.
constexpr size_t kMaxQueued = 64;
// A run making fewer small files gains less than the thread costs to start.
constexpr int kFilesBeforeThread = 64;
// Stops counting at kFilesBeforeThread.
int filesMade = 0;

// The mutex guards the queue and the sleeping, held, stop and busy fields. pending_ and failure_
// are atomic, so a caller can learn that nothing waits without taking the lock.
class Writer {
 public:
  // The thread empties the queue before it ends, even when held, so the join waits for every file
  // still queued.
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  bool Start() {
    // Only one start is tried; after a failure thread_ is not joinable, and each later call
    // answers false at once.
    if (started_) return thread_.joinable();
    started_ = true;
    // On one processor the writer would only take the program's time.
    if (UsableCpus() < 2) return false;
    try {
      thread_ = QuietThread([this] { Run(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  void Queue(BehindFile file) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      // A held writer would never make room, so a full queue ends the hold; otherwise the wait
      // below would block forever.
      held_ = false;
      wake_.notify_all();
    }
    done_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(std::move(file));
    pending_.fetch_add(1, std::memory_order_release);
    if (sleeping_) wake_.notify_one();
  }

  Status Wait() {
    // With nothing pending the lock is skipped. The acquire pairs with the release in Run, so the
    // failure of a finished file is visible by then.
    if (pending_.load(std::memory_order_acquire) != 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      held_ = false;
      wake_.notify_all();
      done_.wait(lock, [this] { return pending_.load(std::memory_order_relaxed) == 0; });
    }
    // Taking the failure clears it, so each is reported to one wait only.
    int err = failure_.exchange(0);
    return err == 0 ? Status::Ok() : Status::Hard(Critical::kWriteFault);
  }

  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }

  bool Any() const { return pending_.load(std::memory_order_acquire) != 0; }

  bool In(dev_t dev, ino_t ino) {
    if (!Any()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // The file being written has already left the queue, yet the host may not have all of it.
    if (busy_ && busyDev_ == dev && busyIno_ == ino) return true;
    for (const BehindFile& f : queue_)
      if (f.dirDev == dev && f.dirIno == ino) return true;
    return false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (queue_.empty() || held_) {
        // Unlocked while spinning, so that Queue can get in; the loop reads nothing but the atomic
        // count. Under a hold with files queued the count is not 0, and the thread goes straight
        // to sleep.
        lock.unlock();
        auto until = std::chrono::steady_clock::now() + kSpin;
        while (pending_.load(std::memory_order_acquire) == 0 &&
               std::chrono::steady_clock::now() < until) {
        }
        lock.lock();
        while ((queue_.empty() || held_) && !stop_) {
          sleeping_ = true;
          wake_.wait(lock);
          sleeping_ = false;
        }
        // An empty queue here means stop_ is set; with files left they are written first.
        if (queue_.empty()) return;
      }
      BehindFile file = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      busyDev_ = file.dirDev;
      busyIno_ = file.dirIno;
      lock.unlock();
      int err = Write(file);
      // Frees the buffer before the lock is taken again.
      file = BehindFile();
      lock.lock();
      busy_ = false;
      if (err != 0) {
        int none = 0;
        // Stores the error only if none is waiting, so the first of several failures is the one
        // kept.
        failure_.compare_exchange_strong(none, err);
      }
      // Lowered only after the write, so the count covers queued files and the one in hand, and 0
      // means all of them are done.
      pending_.fetch_sub(1, std::memory_order_release);
      done_.notify_all();
    }
  }

  static int Write(BehindFile& file) {
    size_t done = 0;
    while (done < file.data.size()) {
      ssize_t n = RetryInterrupted([&] {
        return ::pwrite(file.fd.get(), file.data.data() + done, file.data.size() - done,
                        off_t(file.pos + done));
      });
      // A write that takes no bytes counts as a full disk, as trying again could loop forever.
      if (n <= 0) return n < 0 ? errno : ENOSPC;
      done += size_t(n);
    }
    // Set after the last write, which would itself move the time; the access time is left alone.
    if (file.setTime) {
      struct timespec times[2] = {{0, UTIME_OMIT}, file.mtime};
      if (::futimens(file.fd.get(), times) != 0) return errno;
    }
    // The close can still report a failed write, so its result counts too.
    return file.fd.Reset() == 0 ? 0 : errno;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<BehindFile> queue_;
  std::atomic<size_t> pending_{0};
  std::atomic<int> failure_{0};
  bool sleeping_ = false;
  bool held_ = false;
  bool stop_ = false;
  bool busy_ = false;
  dev_t busyDev_ = 0;
  ino_t busyIno_ = 0;
  bool started_ = false;
  std::thread thread_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

bool CanWriteBehind() { return TheWriter().Start(); }

bool WriteNewFileBehind() {
  if (filesMade < kFilesBeforeThread) ++filesMade;
  // The first 63 calls return false; the 64th is the first to try the thread.
  return filesMade == kFilesBeforeThread && CanWriteBehind();
}

void WriteBehind(BehindFile file) { TheWriter().Queue(std::move(file)); }

Status WaitBehind() { return TheWriter().Wait(); }

bool BehindIn(dev_t dev, ino_t ino) { return TheWriter().In(dev, ino); }

bool BehindAny() { return TheWriter().Any(); }

Status WaitIfBehind() { return BehindAny() ? WaitBehind() : Status::Ok(); }

Status WaitIfBehindIn(dev_t dev, ino_t ino) {
  return BehindIn(dev, ino) ? WaitBehind() : Status::Ok();
}

void HoldWriterForTests() {
  filesMade = kFilesBeforeThread;
  TheWriter().Hold();
}

}  // namespace machine
