#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/host_io.h"
#include "machine/media/host_dir.h"
#include "machine/media/medium.h"
#include "machine/media/status.h"

namespace machine {

// Where a file lives on the host and whose it is: a look at the host finds it
// by its directory and its name there; the report names it by its medium (the
// run log's index) and its DOS path.
struct FilePlace {
  dev_t dirDev = 0;
  ino_t dirIno = 0;
  std::string hostName;
  int medium = -1;
  DosPath dosPath;
};

// A closed file whose last work for the host still waits: held bytes, the
// time DOS set, the close of its descriptor.
class ClosedFile {
 public:
  virtual ~ClosedFile() = default;
  virtual const FilePlace& Place() const = 0;
  // Does that work; a failure keeps what is left of it for the next try.
  virtual Status Settle() = 0;
};

// A small file DOS has made, written and closed whose bytes, time and close
// the writer thread does: what a copy of many small files costs the host is
// mostly that work, and the program goes on with the next file meanwhile.
struct BehindFile {
  FilePlace place;
  UniqueFd fd;
  uint64_t pos = 0;
  std::vector<uint8_t> data;
  bool setTime = false;
  struct timespec mtime {};
  int err = 0;          // the errno of the last try, 0 before one
  bool raised = false;  // its failure was put to the program
};

// A file the run could not bring to the host whole, and why.
struct UnwrittenFile {
  int medium = -1;
  DosPath dosPath;
  std::string reason;
};

// A deferred write that failed and was put to DOS as a write fault.
struct WriteFault {
  int medium = -1;
  DosPath dosPath;
  int err = 0;
};

// The host writes a run has taken from DOS and not yet done: small closed files
// on the writer thread, and the one closed file whose held bytes wait for the
// next open of its name. Settling does them: the host then holds what DOS
// wrote. The directory media settle what a request is about to look at, a
// key wait and the end of the run settle everything. A failure stays pending,
// its bytes kept: the next DOS call on the medium puts it to the program as a
// write fault (RaiseFailures), a Retry tries the file again at the call made
// again, and after an Abort the end of the run tries once more and names the
// file as unwritten when that fails too.
class PendingWrites {
 public:
  // io writes what the writer thread writes; writerAllowed false keeps every
  // write on the caller's thread.
  explicit PendingWrites(const HostIo& io, bool writerAllowed = true);
  ~PendingWrites();
  PendingWrites(const PendingWrites&) = delete;
  PendingWrites& operator=(const PendingWrites&) = delete;

  // Whether the small file just made goes behind when DOS closes it: the first
  // files of a run are written at once, which costs less than the thread.
  bool TakeNextBehind();
  // Hands a closed file to the writer thread; false when there is none (one
  // processor, or none could be started), the file given back in *file.
  bool HandBehind(BehindFile* file);
  // A buffer for the bytes of the next file to go behind: one the writer has
  // emptied when it has given one back, else a new one.
  std::vector<uint8_t> TakeBuffer() { return std::move(spareData_); }
  // Keeps a closed file whose work waits; one kept before is settled first
  // (its failure is the result, the new file kept all the same).
  Status KeepClosed(std::unique_ptr<ClosedFile> file);
  // The kept file of this place, for an open of its name to go on with; null
  // when none waits there.
  std::unique_ptr<ClosedFile> TakeClosed(const FilePlace& place);

  // Makes the host hold what DOS wrote: every file, the files of one host
  // directory, or one file. The first failure, as a write fault, which is
  // recorded as put to the program (Faults).
  Status Settle();
  Status SettleDir(dev_t dirDev, ino_t dirIno);
  Status SettleFile(dev_t dirDev, ino_t dirIno, const std::string& hostName);
  // The same where no DOS call can be told (a key wait): a failure stays
  // pending for the next call on its medium.
  void SettleQuietly();
  // The run ends: every file tried once more, failed ones too; what still
  // fails is Unwritten.
  void SettleFinally();
  // True while anything waits.
  bool Any() const;

  // Before a DOS call on a medium: its failed files tried again, without
  // waiting for the writer; a write fault when one still fails.
  Status RaiseFailures(int medium);
  // A write of place failed while DOS waited for it (a held write).
  void NoteFault(const FilePlace& place, int err);

  // What the end of a run tells: files that never reached the host whole,
  // and the write faults put to the program.
  std::vector<UnwrittenFile> Unwritten() const;
  const std::vector<WriteFault>& Faults() const { return faults_; }

  // For tests: every new small file goes behind, and the writer takes none
  // until the next settle, so that what looks at a file before it is written
  // shows.
  void HoldWriterForTests();
  // For tests: every new small file goes behind, the writer taking each as usual.
  void BehindFromFirstFileForTests() { filesMade_ = kFilesBeforeThread - 1; }
  bool WriterRunning() const;

 private:
  class Writer;

  // A run making fewer small files gains less than the thread costs to start.
  static constexpr int kFilesBeforeThread = 64;

  struct Kept {
    std::unique_ptr<ClosedFile> file;
    int err = 0;          // the errno of its last failed try, 0 before one
    bool raised = false;  // its failure was put to the program
  };
  // How a settle treats failures: a DOS call tries again those the program
  // was told of and tells it of new ones; a quiet settle only gathers them;
  // the final one tries every one.
  enum class Mode { kCall, kQuiet, kFinal };

  Status SettleAll(Mode mode);
  Status SettleIfHeld(dev_t dirDev, ino_t dirIno, const std::string* hostName);
  // The failed files from index from on.
  Status SettleFailed(int medium, Mode mode, size_t from);
  Status SettleKept(int medium, Mode mode);
  Status WriteNow(BehindFile& file) const;
  void TakeFailuresOfWriter();
  // A failure of place put to the program: recorded the first time.
  Status Raise(const FilePlace& place, int err, bool* raised);

  const HostIo& io_;
  bool writerAllowed_;
  std::unique_ptr<Writer> writer_;
  int filesMade_ = 0;
  std::vector<uint8_t> spareData_;
  // The closed file waiting for the next open of its name, and any whose
  // settling failed before, which wait for a try that succeeds.
  std::vector<Kept> kept_;
  std::vector<BehindFile> failed_;
  std::vector<WriteFault> faults_;
};

}  // namespace machine
