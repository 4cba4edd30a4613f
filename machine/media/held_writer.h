#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "machine/host_buffers.h"
#include "machine/media/host_file.h"
#include "machine/media/status.h"

namespace machine {

class HeldWrites;

// Writes bytes [pos, pos + len) of file whose blocks were reserved: a host
// that refuses them now has failed, so a short write is a write fault.
Status WriteReservedPiece(const HostFile& file, uint64_t pos, const uint8_t* bytes, uint64_t len);

// The run's writer of long held runs: a thread that hands full buffers of one
// file's held writes to the host, in order, while the program's thread fills
// the next ones, so that the host's copy of the bytes into its page cache
// costs the program nothing. Its buffers serve one holder at a time. Their
// blocks are reserved before they are queued, so only a failing host makes a
// piece fail; the writer then stops, and the holder is told at its next
// hand-over and writes the pieces left itself when it tries again. Waking a
// thread costs the host more than writing a buffer: the writer is woken only
// once a few pieces wait. One processor, or a host without threads, writes
// every piece on the holder's thread.
class HeldWriter {
 public:
  static constexpr uint64_t kBytes = kHostBufferBytes;  // a piece

  HeldWriter();
  ~HeldWriter();
  HeldWriter(const HeldWriter&) = delete;
  HeldWriter& operator=(const HeldWriter&) = delete;

  // Makes holder the one the buffers serve, taking them from another holder
  // whose pieces are all written (it keeps its held bytes in a buffer of its
  // own); false when they cannot serve it.
  bool Serve(HeldWrites* holder);
  bool Serves(const HeldWrites* holder) const { return holder_ == holder && holder; }
  // The holder is done with the buffers and gives back current (or null):
  // none of its pieces waits.
  void Leave(uint8_t* current);
  // The same for a holder that goes while pieces wait or failed: they are dropped.
  void Abandon(uint8_t* current);

  // A free buffer for the holder, waiting for one when all are queued; null
  // with the failure of an earlier piece in *status when one failed.
  uint8_t* Take(Status* status);
  // Queues the piece in buffer, file bytes [pos, pos + len) of file.
  void Queue(uint8_t* buffer, const HostFile* file, uint64_t pos, uint64_t len);
  // Waits until every queued piece is written; the failure of one when it
  // failed, told once. After that, tries the pieces left on this thread.
  Status Drain();

 private:
  static constexpr int kSlots = 16;
  static constexpr size_t kMapBytes = size_t(kSlots) * kHostBufferBytes;  // mapped once
  // Queued pieces that wake the writer, and free buffers that wake the
  // program's thread when it waits for one.
  static constexpr int kBatch = 8;
  static constexpr int kFreeBatch = 8;

  struct Piece {
    uint8_t* buffer;
    const HostFile* file;
    uint64_t pos;
    uint64_t len;
  };

  bool Start();
  void Run();
  // Waits until the queue is empty or its first piece failed; true when empty.
  bool WaitQuietly(std::unique_lock<std::mutex>& lock) const;
  // The failed piece and those after it, written on this thread.
  Status WriteLeftHere();

  bool noThread_ = false;
  uint8_t* map_ = nullptr;
  HeldWrites* holder_ = nullptr;  // the program's thread alone

  // What the writer shares with the program's thread, made with the thread,
  // so that a run that never writes a long run carries none of it.
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace machine
