#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "machine/host_buffers.h"
#include "machine/media/held_writer.h"
#include "machine/media/host_file.h"
#include "machine/media/status.h"

namespace machine {

// What the host's free space allows held back without reserving it, shared by
// the files of a run: the room above a margin at the last look, less what was
// held since. A copy looks once, not at every run of every file.
struct RoomBudget {
  bool known = false;
  dev_t dev = 0;
  uint64_t left = 0;
};

// The bytes of one host file that DOS writes in a long sequential run,
// gathered in a host buffer and handed to the host in large aligned pieces,
// far cheaper for its page cache than 65000-byte ones. The host blocks of
// every byte held are reserved (fallocate) before the write that brings it is
// accepted, so a full disk still shows as a short count at that write. Past
// its first buffer a run goes on in the run's writer's buffers, which its
// thread writes while DOS goes on (held_writer.h). A hand-over that fails
// keeps the bytes held: trying again writes them.
class HeldWrites {
 public:
  static constexpr uint64_t kBytes = kHostBufferBytes;

  // dev is the host file system the file lives on.
  HeldWrites(HostBuffers& buffers, HeldWriter& writer, RoomBudget& budget, dev_t dev)
      : buffers_(buffers), writer_(writer), budget_(budget), dev_(dev) {}
  ~HeldWrites();
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;

  bool empty() const { return len_ == 0 && whole(); }
  // No held bytes are with the writer: they are all bytes().
  bool whole() const { return !writer_.Serves(this); }
  uint64_t pos() const { return pos_; }
  uint64_t length() const { return len_; }
  // The held bytes in this buffer, file bytes [pos(), pos() + length()).
  const uint8_t* bytes() const { return buffer_ + pos_ % kBytes; }
  // Whether blocks were ever reserved for the file.
  bool reserved() const { return reservedMax_ != 0; }
  // The file the held bytes go to.
  const std::shared_ptr<HostFile>& target() const { return target_; }

  // Takes all of a write of len bytes at pos to file into the held bytes when
  // it continues the run, or starts one (it is long, or wholeSmall says it
  // is a new small file written whole), and its blocks are reserved.
  // size is the file's as DOS sees it, truncations counts its truncations,
  // which end a run; expected is the size the file may well reach (0: not
  // known). False leaves the write to the caller; a failure of the host is in
  // *status (then true).
  struct Write {
    uint64_t pos;
    const uint8_t* src;
    uint64_t len;
    bool wholeSmall;
    uint64_t size;
    uint64_t truncations;
    uint64_t expected = 0;
  };
  bool Hold(const std::shared_ptr<HostFile>& file, const Write& w, Status* status);
  // Hands the held bytes to the host and ends the run.
  Status Flush();
  // The held bytes, whole(), are someone else's now (the writer thread's of
  // small files): forgets them.
  void Forget();
  // The writer's buffers go to another file: the held bytes move to a buffer
  // of this one's. False when there is none.
  bool MoveOff();
  // Blocks reserved past size go back to the host once nothing is held.
  void Unreserve(const HostFile& file, uint64_t size);

 private:
  Status WriteOut();
  // The full buffer to the writer, or to the host here.
  Status HandOver();
  bool Cover(uint64_t end, uint64_t expected);
  bool UnreservedRoom(uint64_t bytes);

  HostBuffers& buffers_;
  HeldWriter& writer_;
  RoomBudget& budget_;
  dev_t dev_;
  std::shared_ptr<HostFile> target_;
  uint8_t* buffer_ = nullptr;
  // Held bytes: file bytes [pos_, pos_ + len_) at the same offsets modulo the
  // buffer's size, never crossing its end.
  uint64_t pos_ = 0;
  uint64_t len_ = 0;
  // The run: the next byte it expects, the truncations it has seen and the
  // size its file may reach; blocks reserved up to reservedEnd_.
  bool running_ = false;
  uint64_t runEnd_ = 0;
  uint64_t runTruncations_ = 0;
  uint64_t runExpected_ = 0;
  uint64_t reservedEnd_ = 0;
  uint64_t reservedMax_ = 0;  // the furthest ever reserved
  bool canReserve_ = true;
};

}  // namespace machine
