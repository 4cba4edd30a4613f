/*
 * Passes filled buffers from the program's thread to a writer thread through a ring of pieces and
 * a stack of free buffers, both under one mutex. After a successful Serve, the holder alternates
 * Take and Queue, while Run writes the piece at the head and gives its buffer back. A failed write
 * leaves its piece at the head and halts Run until the program's thread has written the rest
 * through WriteLeftHere or dropped it through Abandon. Drain settles the queue before the holder
 * calls Leave.
 */
#include "machine/media/held_writer.h"

#include <sys/mman.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "machine/media/held_writes.h"
#include "machine/media/quiet_thread.h"

namespace machine {

Status WriteReservedPiece(const HostFile& file, uint64_t pos, const uint8_t* bytes, uint64_t len) {
  uint64_t put = 0;
  Status s = file.WriteAt(pos, bytes, len, &put);
  // The host can report success for fewer bytes than asked; that becomes a hard fault too.
  if (s.ok() && put < len) s = Status::Hard(Critical::kWriteFault).WithErrno(ENOSPC);
  return s;
}

// Under mutex: the free buffers, the queue of pieces in order, and the
// failure of its first piece, which stops the writer.
struct HeldWriter::Shared {
  std::mutex mutex;
  // work wakes the writer, done wakes the program's thread; both wait under mutex.
  std::condition_variable work;
  std::condition_variable done;
  uint8_t* freeBuffers[kSlots] = {};
  int freeCount = 0;
  Piece queue[kSlots] = {};
  int head = 0;
  int count = 0;
  bool failed = false;
  bool told = false;  // the failure went to the holder
  Status failure;
  bool idle = false;    // the writer waits for pieces
  bool waited = false;  // the program's thread waits for the writer
  int wantFree = 0;     // for this many free buffers, or an empty queue
  bool quit = false;
  std::thread thread;
};

HeldWriter::HeldWriter() = default;

HeldWriter::~HeldWriter() {
  if (shared_) {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->quit = true;
    }
    shared_->work.notify_one();
    // The join comes before the unmapping, since the writer may still be reading a buffer in the
    // map.
    if (shared_->thread.joinable()) shared_->thread.join();
  }
  if (map_) ::munmap(map_, kMapBytes);
}

bool HeldWriter::Start() {
  if (shared_ && shared_->thread.joinable()) return true;
  if (noThread_) return false;
  // Set before the attempt, so that any early return below makes later calls give up at once; only
  // success clears it.
  noThread_ = true;
  if (UsableCpus() < 2) return false;
  shared_.reset(new (std::nothrow) Shared);
  if (!shared_) return false;
  void* map =
      ::mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  map_ = static_cast<uint8_t*>(map);
#ifdef MADV_HUGEPAGE
  // A large page faults in far cheaper than hundreds of small ones.
  ::madvise(map_, kMapBytes, MADV_HUGEPAGE);
#endif
  for (int i = 0; i < kSlots; ++i) shared_->freeBuffers[i] = map_ + size_t(i) * kHostBufferBytes;
  shared_->freeCount = kSlots;
  try {
    shared_->thread = QuietThread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  noThread_ = false;
  return true;
}

bool HeldWriter::Serve(HeldWrites* holder) {
  if (holder_ == holder) return true;
  if (!Start()) return false;
  if (holder_) {
    // A failure stays for the holder it belongs to.
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // Returns with told still unset, so the old holder gets the failure at its own next Take or
    // Drain.
    if (!WaitQuietly(lock)) return false;
    // MoveOff calls Leave, which locks this same mutex.
    lock.unlock();
    if (!holder_->MoveOff()) return false;
  }
  holder_ = holder;
  return true;
}

void HeldWriter::Leave(uint8_t* current) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (current) shared_->freeBuffers[shared_->freeCount++] = current;
  holder_ = nullptr;
}

void HeldWriter::Abandon(uint8_t* current) {
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // After this wait the writer is not inside a write, so the buffers of dropped pieces can be
    // reused.
    WaitQuietly(lock);
    for (; shared_->count > 0; --shared_->count, shared_->head = (shared_->head + 1) % kSlots)
      shared_->freeBuffers[shared_->freeCount++] = shared_->queue[shared_->head].buffer;
    // The writer sleeps while failed is set; left standing, it would stall the next holder.
    shared_->failed = shared_->told = false;
  }
  Leave(current);
}

uint8_t* HeldWriter::Take(Status* status) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  // The holder already knows of this failure, so its new call is a retry: the pieces left are
  // written here first.
  if (shared_->failed && shared_->told) {
    lock.unlock();
    *status = WriteLeftHere();
    if (!status->ok()) return nullptr;
    lock.lock();
  }
  if (shared_->freeCount == 0) {
    // Waiting for a batch avoids a wake-up per buffer: with one buffer at the holder and 15
    // queued, this thread sleeps until 8 are written and 7 remain.
    shared_->wantFree = kFreeBatch;
    while (shared_->freeCount < kFreeBatch && !shared_->failed) {
      // Queue leaves a short queue without waking the writer, so a waiter must do it or both
      // threads would sleep.
      if (shared_->idle) shared_->work.notify_one();
      shared_->waited = true;
      shared_->done.wait(lock);
    }
    shared_->waited = false;
  }
  if (shared_->failed) {
    shared_->told = true;
    *status = shared_->failure;
    return nullptr;
  }
  return shared_->freeBuffers[--shared_->freeCount];
}

void HeldWriter::Queue(uint8_t* buffer, const HostFile* file, uint64_t pos, uint64_t len) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // The ring wraps: head 14 with 3 pieces puts the next in slot 1. It cannot overflow, as there
    // are only as many buffers as slots.
    shared_->queue[(shared_->head + shared_->count) % kSlots] = {buffer, file, pos, len};
    ++shared_->count;
    wake = shared_->idle && !shared_->failed && shared_->count >= kBatch;
  }
  if (wake) shared_->work.notify_one();
}

Status HeldWriter::Drain() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  if (shared_->failed && shared_->told) {
    lock.unlock();
    return WriteLeftHere();
  }
  if (WaitQuietly(lock)) return Status::Ok();
  shared_->told = true;
  return shared_->failure;
}

bool HeldWriter::WaitQuietly(std::unique_lock<std::mutex>& lock) const {
  // More than the buffers there are, so the free count never ends this wait; an empty queue or a
  // failure does.
  shared_->wantFree = kSlots + 1;
  while (shared_->count > 0 && !shared_->failed) {
    if (shared_->idle) shared_->work.notify_one();
    shared_->waited = true;
    shared_->done.wait(lock);
  }
  shared_->waited = false;
  return shared_->count == 0;
}

// The writer stops at a failure, so the queue is this thread's until it is empty.
Status HeldWriter::WriteLeftHere() {
  for (;;) {
    Piece piece{};
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      if (shared_->count == 0) {
        shared_->failed = shared_->told = false;
        return Status::Ok();
      }
      // Copied under the lock but removed only after its write succeeds, so another failure keeps
      // it at the head for the next try.
      piece = shared_->queue[shared_->head];
    }
    Status s = WriteReservedPiece(*piece.file, piece.pos, piece.buffer, piece.len);
    if (!s.ok()) return s;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->head = (shared_->head + 1) % kSlots;
    --shared_->count;
    shared_->freeBuffers[shared_->freeCount++] = piece.buffer;
  }
}

void HeldWriter::Run() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  for (;;) {
    // Pieces queued are written even when the end is asked for meanwhile.
    while (shared_->count == 0 || shared_->failed) {
      if (shared_->quit) return;
      shared_->idle = true;
      shared_->work.wait(lock);
      shared_->idle = false;
    }
    Piece piece = shared_->queue[shared_->head];
    lock.unlock();
    // Written without the lock, so the program's thread can go on queueing. The piece still counts
    // as queued, so an empty queue means that its bytes have reached the host.
    Status s = WriteReservedPiece(*piece.file, piece.pos, piece.buffer, piece.len);
    lock.lock();
    if (s.ok()) {
      shared_->head = (shared_->head + 1) % kSlots;
      --shared_->count;
      shared_->freeBuffers[shared_->freeCount++] = piece.buffer;
    } else {
      shared_->failed = true;
      shared_->told = false;
      shared_->failure = s;
    }
    // Signals only when the waiter can go on, not after each piece.
    if (shared_->waited &&
        (shared_->failed || shared_->count == 0 || shared_->freeCount >= shared_->wantFree))
      shared_->done.notify_one();
  }
}

}  // namespace machine
