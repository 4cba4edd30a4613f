#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "machine/media/dir_index.h"
#include "machine/media/dir_space.h"
#include "machine/media/held_writes.h"
#include "machine/media/host_dir.h"
#include "machine/media/host_file.h"
#include "machine/media/media_run.h"
#include "machine/media/medium.h"
#include "machine/media/pending_writes.h"

namespace machine {

// What the open handles of one host file share: its size as DOS sees it, the
// bytes held back from the host, and a count of truncations, which end a run
// of held writes.
struct FileState {
  FileState(MediaRun& run, dev_t fileDev)
      : dev(fileDev), held(run.buffers, run.heldWriter, run.room, fileDev) {}

  uint64_t size = 0;
  uint64_t truncations = 0;
  // The descriptor of a newly made file whose host identity is not yet known.
  int unkeyedFd = -1;
  dev_t dev;  // the host file system it lives on
  HeldWrites held;
};

// The time DOS writes into a file's entry when a handle closes it: the one the
// program set; else, for a handle that wrote, the machine's at the close when
// its clock is fixed (the host's own otherwise).
class CloseStamp {
 public:
  void Written() {
    written_ = true;
    // DOS stamps a written file when it closes, whatever an earlier handle set.
    if (owed_) set_ = owed_ = false;
  }
  void Set(uint16_t date, uint16_t time) {
    date_ = date;
    time_ = time;
    set_ = true;
    owed_ = false;
  }
  // A handle that goes on with a closed file: the time the earlier one set
  // stands until this one writes.
  void Reopened() {
    written_ = false;
    owed_ = set_;
  }
  void StampFrom(const MachineClock& clock);
  bool set() const { return set_; }
  uint16_t date() const { return date_; }
  uint16_t time() const { return time_; }

 private:
  bool set_ = false;
  bool written_ = false;
  bool owed_ = false;
  uint16_t date_ = 0;
  uint16_t time_ = 0;
};

// What a handle of a directory medium's file holds, and what a closed one
// whose last work waits keeps of it.
struct DirFileParts {
  std::shared_ptr<HostFile> file;
  std::shared_ptr<FileState> state;
  std::shared_ptr<DosTimeCache> times;
  // At close the descriptor goes to the spares of its directory, under its
  // host name, while they still stand for the directory.
  std::weak_ptr<SpareFds> spares;
  FilePlace place;
  bool forWrite = false;
  CloseStamp stamp;
};

// An open file of a directory medium: one host descriptor, moved with
// pread/pwrite at the positions DOS asks for, long sequential runs of writes
// held back (held_writes.h). Any other use of the file through the medium
// hands the held bytes over first.
//
// A handle DOS closes holding bytes becomes a closed file that waits, in the
// run's pending writes, with those bytes and the time to set once they are
// written: a copy that closes and reopens its destination at every refill goes
// on with the same run, and the host sees one time set. The next open of the
// name for writing takes it up; any other look at the file, a wait for a key
// and the end of the run settle it. A small file just made goes instead,
// whole, to the writer thread.
class DirFile final : public MediumFile {
 public:
  struct Setup {
    DirFileParts parts;
    bool writeProtected = false;      // refuses SetTime
    std::shared_ptr<DirSpace> space;  // null on a fixed disk
    struct timespec mtime {};         // the host file's modification time at the open
    std::shared_ptr<MediaRun> run;
  };

  explicit DirFile(Setup setup);
  ~DirFile() override;
  DirFile(const DirFile&) = delete;
  DirFile& operator=(const DirFile&) = delete;

  Status Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) override;
  Status Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) override;
  uint32_t Size() override;
  Status GetTime(uint16_t* date, uint16_t* time) override;
  Status SetTime(uint16_t date, uint16_t time) override;
  Status Close() override;

  // The file was made or emptied through this handle: it takes the machine's
  // time at close, as a written one does.
  void StampOnClose() { parts_.stamp.Written(); }
  // A small file just made: when DOS closes it with all it wrote still held,
  // the writer thread writes it out.
  void MayGoBehind() { behind_ = true; }
  // Goes on with a closed file an open of its name for writing took up.
  static std::unique_ptr<DirFile> Resume(std::unique_ptr<ClosedFile> closed,
                                         const struct timespec& mtime, Setup setup);
  const HostFile& host() const { return *parts_.file; }

 private:
  enum class CloseRoute { kFinish, kBehind, kKeep };

  CloseRoute Route() const;
  Status HandBehind();
  // A failure of the host while DOS waits for this file, for the report.
  Status Noted(Status s);
  void Resized(uint64_t newSize);

  DirFileParts parts_;
  bool writeProtected_;
  std::shared_ptr<DirSpace> space_;
  struct timespec openTime_;
  std::shared_ptr<MediaRun> run_;
  bool behind_ = false;
  bool closed_ = false;
};

// The kept form of a handle closed with held bytes, settled by writing them,
// setting the time and giving the descriptor back.
class HeldClosedFile final : public ClosedFile {
 public:
  explicit HeldClosedFile(DirFileParts parts) : parts_(std::move(parts)) {}
  const FilePlace& Place() const override { return parts_.place; }
  Status Settle() override;
  const DirFileParts& Parts() const { return parts_; }
  DirFileParts TakeParts() { return std::move(parts_); }

 private:
  DirFileParts parts_;
};

}  // namespace machine
