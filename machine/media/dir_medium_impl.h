#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/media/dir_file.h"
#include "machine/media/dir_index.h"
#include "machine/media/dir_medium.h"
#include "machine/media/dir_space.h"
#include "machine/media/host_dir.h"
#include "machine/media/host_stats.h"

namespace machine {

// The shared state of each host file open through a medium, by its identity.
// Only the files of open handles have one, a few at a time, so a short array
// searched in order serves; a slot whose files are all closed is taken again.
class OpenStates {
 public:
  std::shared_ptr<FileState> Find(dev_t dev, ino_t ino) const;
  // The slot of dev/ino, a free one when it has none.
  std::weak_ptr<FileState>& Slot(dev_t dev, ino_t ino);

 private:
  struct Entry {
    dev_t dev;
    ino_t ino;
    std::weak_ptr<FileState> state;
  };
  std::vector<Entry> entries_;
};

// The medium MakeDirMedium makes. Each request walks its path through the
// directories' indexes; a directory is checked against the host once per DOS
// call (BeginCall to EndCall) and at every request outside one.
class DirMedium final : public Medium {
 public:
  DirMedium(const DirMediumOptions& options, UniqueFd root);
  ~DirMedium() override;

  // Fails when the root directory cannot be read; it is read at its first use,
  // so a run that only opens files of the root by name never lists it.
  Status Init();

  std::string Describe() const override;
  bool WriteProtected() const override { return options_.readOnly; }
  Status Geometry(DiskGeometry* out) override;
  Status List(const DosPath& dir, std::vector<DirEntry>* out) override;
  Status ListEach(const DosPath& dir, const std::function<void(DirEntry&)>& each) override;
  Status Stat(const DosPath& path, DirEntry* out) override;
  Status Open(const DosPath& path, bool forWrite, std::unique_ptr<MediumFile>* out) override;
  Status OpenExisting(const DosPath& path, bool forWrite,
                      std::unique_ptr<MediumFile>* out) override;
  Status Create(const DosPath& path, uint8_t attr, std::unique_ptr<MediumFile>* out) override;
  Status MakeDir(const DosPath& path) override;
  Status GetLabel(std::string* label, bool* present) override;
  Status SetLabel(const std::string& label11) override;
  Status DeleteLabel() override;
  // Failed deferred writes of this medium's files come out at its next call.
  Status BeginCall() override {
    ++calls_;
    inCall_ = true;
    return run_->pending.RaiseFailures(LogIndex());
  }
  void EndCall() override { inCall_ = false; }
  Status Settle() override { return run_->pending.Settle(); }

 private:
  // Directories kept open with their indexes; past this the cache starts again.
  static constexpr size_t kMaxOpenDirs = 64;

  // The DOS call a look at the host belongs to, 0 outside one.
  uint64_t CallId() const { return inCall_ ? calls_ : 0; }
  // Counts the clusters a floppy's contents take, once, before any request
  // that uses or changes them.
  Status Counted();
  Status WalkTo(const DosPath& path, size_t n, DirIndex** out);
  Status Lookup(const DosPath& path, DirIndex** parent, HostEntry* entry, bool* found,
                bool settle = true);
  // Opens a file of the root for reading by its name alone; false leaves the
  // open to the long way, *result set only when true.
  bool OpenRootFileByName(const DosPath& path, std::unique_ptr<MediumFile>* out, Status* result);
  // The entry's DOS view; looked, when given, is its host status already taken.
  Status StatEntry(int dirFd, const HostEntry& e, DirEntry* out, const HostStat* looked = nullptr);
  // Where a file of dir lives and whose it is, for the pending writes.
  FilePlace PlaceOf(const DirIndex& dir, const std::string& hostName, const DosPath& path) const;
  // The pending writes a request is about to look at, settled: a file's, a
  // directory's, or every one (free space, a file with other links). These
  // and BeginCall are the only places the medium waits for them.
  Status SettleFile(const DirIndex& dir, const std::string& hostName);
  Status SettleDir(const DirIndex& dir);
  Status SettleAll();
  // Opens a file entry of dir, from a descriptor kept there when it has one.
  // With resumed, an open for writing may go on with the file DOS closed last
  // under that name instead; otherwise that file's last work is done first.
  Status OpenFileEntry(DirIndex& dir, const HostEntry& entry, const DosPath& path, bool forWrite,
                       UniqueFd* fd, struct stat* st,
                       std::unique_ptr<ClosedFile>* resumed = nullptr);
  Status Resume(std::unique_ptr<ClosedFile> file, const struct stat& st,
                std::unique_ptr<MediumFile>* out);
  // The setup of a handle of this medium.
  DirFile::Setup SetupFor(const DirIndex& dir, const std::string& hostName, const DosPath& path,
                          bool forWrite) const;
  // The handle of an opened file entry; a file with other hard links is
  // replaced by a copy of its own before it is written.
  Status MakeFile(DirIndex& dir, const HostEntry& entry, const DosPath& path, bool forWrite,
                  UniqueFd fd, struct stat st, std::unique_ptr<MediumFile>* out);
  Status RootHasRoom();
  Status TakeEntry(DirIndex& dir, size_t depth, uint64_t clusters, uint64_t* taken);
  Status Tally(int dirFd, int depth, uint64_t* clusters) const;
  // The state all open handles of a host file share.
  void KeyNewFiles();
  std::shared_ptr<FileState> StateFor(const struct stat& st);

  DirMediumOptions options_;
  std::shared_ptr<MediaRun> run_;
  size_t openDirs_ = 0;
  std::unique_ptr<DirIndex> root_;
  uint64_t calls_ = 0;
  bool inCall_ = false;
  // Grows with every change of the medium's names and every directory read
  // again, which drops the indexes below it.
  uint64_t changes_ = 0;
  // The last path a call found missing, and the directory it would be in.
  struct LookupMemo {
    uint64_t call = 0;
    uint64_t changes = 0;
    DosPath path;
    DirIndex* parent = nullptr;
  };
  LookupMemo memo_;
  std::shared_ptr<DirSpace> space_;
  std::shared_ptr<DosTimeCache> times_ = std::make_shared<DosTimeCache>();
  bool counted_ = false;
  std::optional<std::string> label_;
  OpenStates open_;
  std::vector<std::weak_ptr<FileState>> unkeyed_;  // made here, not yet in open_
  // Directories made with a fixed clock, dated once the run is over.
  struct MadeDir {
    UniqueFd parent;
    std::string name;
    uint16_t date = 0;
    uint16_t time = 0;
  };
  std::vector<MadeDir> madeDirs_;
};

}  // namespace machine
