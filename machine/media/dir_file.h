#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "machine/host_buffers.h"
#include "machine/media/dir_index.h"
#include "machine/media/dir_space.h"
#include "machine/media/host_dir.h"
#include "machine/media/medium.h"

namespace machine {

class DirFile;

// What the open handles of one host file share: its size as DOS sees it, the
// handle holding written data back from the host, if one does, and a count of
// truncations, which give back the blocks a handle reserved.
struct FileState {
  uint64_t size = 0;
  DirFile* holder = nullptr;
  uint64_t truncations = 0;
  // The descriptor of a newly made file whose host identity is not yet known.
  int unkeyedFd = -1;
  dev_t dev = 0;  // the host file system it lives on
};

// An open file of a directory medium: one host descriptor, moved with
// pread/pwrite at the positions DOS asks for. A long run of sequential writes
// is gathered and handed to the host in large aligned pieces, far cheaper for
// its page cache than 65000-byte ones; the host blocks of every byte held back
// are reserved (fallocate) before the write that brings it is accepted, so a
// full disk still shows as a short count at that write. Any other use of the
// file through the medium hands the held data over first.
//
// A handle DOS closes while it holds data stays behind, closed, with that data
// and the date and time to set once it is written: a copy that closes and
// reopens its destination at every refill goes on with the same run, and the
// host sees one time set. The next open of the name for writing takes it up;
// any other look at the file, a wait for a key and the end of the run write it
// out (SettleClosedFiles). A small file just made goes instead, whole, to the
// writer thread (write_behind.h).
class DirFile final : public MediumFile {
 public:
  // Held data goes to the host in pieces of this size, at offsets aligned to
  // it, which the page cache takes in large folios.
  static constexpr uint64_t kHeldBytes = kHostBufferBytes;

  // space is null on a fixed disk; writeProtected refuses SetTime; mtime is
  // the host file's modification time when it was opened; times converts
  // times for the medium.
  DirFile(UniqueFd fd, bool forWrite, bool writeProtected, std::shared_ptr<FileState> state,
          std::shared_ptr<DirSpace> space, std::shared_ptr<DosTimeCache> times,
          const struct timespec& mtime);
  ~DirFile() override;
  DirFile(const DirFile&) = delete;
  DirFile& operator=(const DirFile&) = delete;

  Status Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) override;
  Status Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) override;
  uint32_t Size() override;
  Status GetTime(uint16_t* date, uint16_t* time) override;
  Status SetTime(uint16_t date, uint16_t time) override;
  Status Close() override;

  // Writes what this handle holds back to the host and ends its run; a closed
  // handle also sets its time and gives up its descriptor.
  Status Flush();
  // The file was made or emptied through this handle: it takes the machine's
  // time at close, as a written one does.
  void StampOnClose() { written_ = true; }
  bool Closed() const { return closed_; }
  // The closed handle of hostName in the directory of spares, if one waits.
  static std::unique_ptr<DirFile> TakeClosed(const std::shared_ptr<SpareFds>& spares,
                                             const std::string& hostName);
  int fd() const { return fd_.get(); }
  // A closed handle taken up by a new open for writing.
  void Reopen(const struct timespec& mtime);
  // At close the descriptor goes to spares, under the file's host name, when
  // they still stand for its directory.
  void KeepFdIn(std::weak_ptr<SpareFds> spares, std::string hostName) {
    spares_ = std::move(spares);
    hostName_ = std::move(hostName);
  }
  // A file just made in the host directory dev/ino: when DOS closes it with
  // all it wrote still held back, the writer thread writes it out
  // (WriteBehind).
  void BehindIn(dev_t dev, ino_t ino) {
    behind_ = true;
    dirDev_ = dev;
    dirIno_ = ino;
  }

 private:
  struct HeldFree {
    void operator()(uint8_t* p) const;
  };

  // Moves a handle being closed to where it waits.
  DirFile(DirFile&& other) noexcept;
  Status Finish();
  void StampFromClock();
  // Hands the closed file to the writer thread; false leaves it here.
  bool HandBehind();

  void Resized(uint64_t newSize);
  // Hands over the data any handle of the file holds.
  Status FlushHolder();
  Status WriteHeld();
  // Blocks reserved past the end of the file go back to the host.
  void Unreserve();
  // Makes sure the host has room for the run up to end: its blocks are
  // reserved, with a step ahead; a host that cannot reserve is trusted with
  // the held bytes while it has plenty of free space.
  bool Cover(uint64_t end);
  // True when the host has room for bytes more without reserving them.
  bool UnreservedRoom(uint64_t bytes);
  // Takes all of a write into the held data when it continues this handle's
  // run, or is long enough to start one, and its host blocks are reserved.
  // False leaves it to a direct write; *status is a failure of the host.
  bool Hold(uint64_t pos, const uint8_t* src, uint64_t len, Status* status);
  Status WriteThrough(uint64_t pos, const uint8_t* src, uint64_t len, uint64_t* done);

  UniqueFd fd_;
  bool forWrite_;
  bool writeProtected_;
  std::shared_ptr<FileState> state_;
  std::shared_ptr<DirSpace> space_;
  std::shared_ptr<DosTimeCache> times_;
  struct timespec openTime_;
  bool timeSet_ = false;
  bool written_ = false;
  // The time is one an earlier handle set: the first write of this one drops it.
  bool timeOwed_ = false;
  bool closed_ = false;
  uint16_t date_ = 0;
  uint16_t time_ = 0;
  // Held data: file bytes [heldPos_, heldPos_ + heldLen_) at the same offsets
  // modulo the buffer's size, never crossing its end.
  std::unique_ptr<uint8_t, HeldFree> held_;
  uint64_t heldPos_ = 0;
  uint64_t heldLen_ = 0;
  // The run: the next byte it expects, blocks reserved up to reservedEnd_,
  // valid while no truncation has given them back.
  bool running_ = false;
  uint64_t runEnd_ = 0;
  uint64_t reservedEnd_ = 0;
  uint64_t runTruncations_ = 0;
  uint64_t reservedMax_ = 0;  // the furthest this handle ever reserved
  bool canReserve_ = true;
  std::weak_ptr<SpareFds> spares_;
  std::string hostName_;
  bool behind_ = false;
  dev_t dirDev_ = 0;
  ino_t dirIno_ = 0;
  // The host file's identity, once a close needed it.
  bool identified_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Writes out the data and sets the time of a closed handle that still waits.
Status SettleClosedFiles();
// The same where no DOS call can be told of a failure: it is kept for the end
// of the run, which LostClosedFileData tells.
void SettleClosedFilesOrRemember();
bool LostClosedFileData();
// The same when the handle waiting is one of the host file st describes;
// *settled tells whether it was.
Status SettleClosedFile(const struct stat& st, bool* settled = nullptr);

}  // namespace machine
