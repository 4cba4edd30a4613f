#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/status.h"

namespace machine {

struct MediaRun;

// DOS file attribute bits.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrLongName = 0x0F,
};

// A path on a medium from its root: each element a valid upper-case DOS name in
// "NAME.EXT" form (no dot when there is no extension). Empty means the root.
// The DOS kernel resolves "." and "..", drives and current directories before a
// medium sees a path, so a medium never meets them.
using DosPath = std::vector<std::string>;

struct DirEntry {
  std::string name;  // "NAME.EXT" form, upper case
  uint8_t attr = 0;
  uint32_t size = 0;
  uint16_t date = 0;  // DOS packed date and time
  uint16_t time = 0;
};

// What functions 1Ch and 36h report of a medium.
struct DiskGeometry {
  uint8_t mediaDescriptor = 0xF8;
  uint16_t bytesPerSector = 512;
  uint16_t sectorsPerCluster = 1;
  uint32_t totalClusters = 0;
  uint32_t freeClusters = 0;
};

// One open file of a medium. Positions and sizes are bytes.
class MediumFile {
 public:
  virtual ~MediumFile() = default;
  virtual Status Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) = 0;
  // On a full medium a write stores fewer bytes than asked (*put < len) and
  // still succeeds, as DOS reports it. A write of 0 bytes sets the size to pos.
  virtual Status Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) = 0;
  virtual uint32_t Size() = 0;
  virtual Status GetTime(uint16_t* date, uint16_t* time) = 0;
  // The date and time the file keeps once closed, whatever is written before.
  virtual Status SetTime(uint16_t date, uint16_t time) = 0;
  virtual Status Close() = 0;
};

// What a disk offers DOS. Backends: a host directory, a FAT image file.
// Every operation may fail with a DOS error or a hardware error (Status::Hard).
class Medium {
 public:
  virtual ~Medium() = default;

  // The host path (and settings) the medium was made from, for messages.
  virtual std::string Describe() const = 0;
  virtual bool WriteProtected() const = 0;
  virtual Status Geometry(DiskGeometry* out) = 0;

  // Entries of a directory in the order a directory search returns them,
  // without "." and ".." and without volume labels. kPathNotFound when dir is
  // not a directory.
  virtual Status List(const DosPath& dir, std::vector<DirEntry>* out) = 0;
  // The same entries, in the same order, handed to each one at a time, for a
  // caller that keeps only some of what they hold (a directory search). On a
  // failure each may have seen some of them.
  virtual Status ListEach(const DosPath& dir, const std::function<void(DirEntry&)>& each) {
    std::vector<DirEntry> entries;
    Status s = List(dir, &entries);
    if (s.ok())
      for (DirEntry& e : entries) each(e);
    return s;
  }
  // One entry; the root (an empty path) reads as a directory named "".
  virtual Status Stat(const DosPath& path, DirEntry* out) = 0;
  virtual Status Open(const DosPath& path, bool forWrite, std::unique_ptr<MediumFile>* out) = 0;
  // DOS's open of an existing file: the entry is looked up first, and a
  // directory, or a read-only file asked for writing, is kAccessDenied.
  virtual Status OpenExisting(const DosPath& path, bool forWrite,
                              std::unique_ptr<MediumFile>* out) {
    DirEntry e;
    Status s = Stat(path, &e);
    if (!s.ok()) return s;
    if (e.attr & kAttrDirectory) return Status::Fail(DosError::kAccessDenied);
    if (forWrite && (e.attr & kAttrReadOnly)) return Status::Fail(DosError::kAccessDenied);
    return Open(path, forWrite, out);
  }
  // Creates the file, or truncates an existing one, with the given attribute.
  virtual Status Create(const DosPath& path, uint8_t attr, std::unique_ptr<MediumFile>* out) = 0;
  virtual Status MakeDir(const DosPath& path) = 0;

  // One DOS call may ask several things of a medium (a look-up, then the
  // create). The kernel brackets each call with these; in between, a medium
  // may take what it has checked of its host during the call as unchanged.
  // Outside a call every request looks again. BeginCall may refuse the call
  // with a hardware error of earlier work (a write the host took late and
  // failed), as a disk's write cache tells its failures at the next call.
  virtual Status BeginCall() { return Status::Ok(); }
  virtual void EndCall() {}

  // Makes the host hold what DOS wrote to the medium; the first failure.
  virtual Status Settle() { return Status::Ok(); }

  // The run the medium is part of: its clock dates what DOS writes. A medium
  // opened outside a run keeps the host's clock.
  virtual void JoinRun(const std::shared_ptr<MediaRun>&) {}

  // The medium's place among the media of the run log, set when the machine
  // takes it in; -1 outside a machine.
  int LogIndex() const { return logIndex_; }
  void SetLogIndex(int index) { logIndex_ = index; }

  // The volume label, 11 characters padded with blanks; *present false when
  // the medium has none.
  virtual Status GetLabel(std::string* label, bool* present) = 0;
  virtual Status SetLabel(const std::string& label11) = 0;
  virtual Status DeleteLabel() = 0;

 private:
  int logIndex_ = -1;
};

}  // namespace machine
