#include "machine/media/dir_medium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "machine/media/dir_file.h"
#include "machine/media/dir_index.h"
#include "machine/media/dir_space.h"
#include "machine/media/dos_name.h"
#include "machine/media/host_dir.h"
#include "machine/media/host_errors.h"
#include "machine/text.h"

namespace machine {

namespace {

constexpr size_t kLabelChars = 11;
// A DOS path holds at most 64 characters, so no deeper directory is reachable.
constexpr int kMaxDepth = 32;
// Fixed disks report DOS 3's figures: 16-bit cluster counts of 32K clusters.
constexpr uint16_t kFixedSectorsPerCluster = 64;
constexpr uint64_t kMaxClusters = 65535;
// Directories kept open with their indexes; past this the cache starts again.
constexpr size_t kMaxOpenDirs = 64;

class DirMedium final : public Medium {
 public:
  DirMedium(const DirMediumOptions& options, UniqueFd root)
      : options_(options), root_(std::make_unique<DirIndex>(std::move(root), &openDirs_)) {
    if (!options_.fixed) {
      if (!options_.format) options_.format = &DefaultFloppyFormat();
      space_ = std::make_shared<DirSpace>(*options_.format);
    }
    if (options_.label) label_ = PadLabel(*options_.label);
  }

  // Counts the clusters the directory's contents take, once.
  Status Init() {
    if (!space_) return Status::Ok();
    uint64_t used = 0;
    Status s = Tally(root_->fd(), 0, &used);
    space_->Add(used);
    return s;
  }

  std::string Describe() const override {
    std::string text = options_.hostDir;
    if (!options_.fixed) text += std::string(",format=") + std::string(options_.format->name);
    if (options_.label) text += ",label=" + *options_.label;
    if (options_.readOnly) text += ",ro";
    return text;
  }

  bool WriteProtected() const override { return options_.readOnly; }

  Status Geometry(DiskGeometry* out) override {
    checkedValid_ = false;
    *out = DiskGeometry{};
    out->bytesPerSector = kSectorBytes;
    if (space_) {
      out->mediaDescriptor = options_.format->mediaDescriptor;
      out->sectorsPerCluster = options_.format->sectorsPerCluster;
      out->totalClusters = space_->DataClusters();
      out->freeClusters = space_->FreeClusters();
      return Status::Ok();
    }
    struct statvfs vfs {};
    if (::fstatvfs(root_->fd(), &vfs) != 0) return HostError(errno, HostOp::kLookup);
    uint64_t clusterBytes = uint64_t(kFixedSectorsPerCluster) * kSectorBytes;
    out->mediaDescriptor = 0xF8;
    out->sectorsPerCluster = kFixedSectorsPerCluster;
    out->totalClusters =
        uint32_t(std::min(kMaxClusters, vfs.f_blocks * vfs.f_frsize / clusterBytes));
    out->freeClusters =
        uint32_t(std::min(kMaxClusters, vfs.f_bavail * vfs.f_frsize / clusterBytes));
    return Status::Ok();
  }

  Status List(const DosPath& dir, std::vector<DirEntry>* out) override {
    out->clear();
    checkedValid_ = false;
    DirIndex* index = nullptr;
    Status s = WalkTo(dir, dir.size(), true, &index);
    if (!s.ok()) return s;
    const std::vector<const HostEntry*>& entries = index->Sorted();
    out->reserve(entries.size());
    for (const HostEntry* e : entries) {
      DirEntry d;
      if (StatEntry(index->fd(), *e, &d).ok()) out->push_back(std::move(d));
    }
    return Status::Ok();
  }

  Status Stat(const DosPath& path, DirEntry* out) override {
    *out = DirEntry{};
    checkedValid_ = false;
    if (path.empty()) {
      out->attr = kAttrDirectory;
      return Status::Ok();
    }
    DirIndex* parent = nullptr;
    HostEntry entry;
    bool found = false;
    Status s = Lookup(path, true, &parent, &entry, &found);
    if (!s.ok()) return s;
    checked_ = path;
    checkedValid_ = true;
    if (!found) return Status::Fail(DosError::kFileNotFound);
    return StatEntry(parent->fd(), entry, out);
  }

  Status Open(const DosPath& path, bool forWrite, std::unique_ptr<MediumFile>* out) override {
    DirIndex* parent = nullptr;
    HostEntry entry;
    bool found = false;
    bool check = !TakeChecked(path);
    Status s = path.empty() ? Status::Fail(DosError::kAccessDenied)
                            : Lookup(path, check, &parent, &entry, &found);
    if (!s.ok()) return s;
    if (!found) return Status::Fail(DosError::kFileNotFound);
    if (entry.isDir) return Status::Fail(DosError::kAccessDenied);
    if (forWrite && options_.readOnly) return Status::Hard(Critical::kWriteProtected);
    UniqueFd fd;
    struct stat st {};
    s = OpenHostEntry(parent->fd(), entry, forWrite ? O_RDWR : O_RDONLY, &fd, &st);
    if (!s.ok()) return s;
    if (forWrite && IsHostReadOnly(st)) return Status::Fail(DosError::kAccessDenied);
    *out = std::make_unique<DirFile>(std::move(fd), forWrite, options_.readOnly, StateFor(st),
                                     space_, st.st_mtim);
    return Status::Ok();
  }

  // A file opened for reading is looked up once: the host descriptor's own
  // status stands for the separate look at the entry.
  Status OpenExisting(const DosPath& path, bool forWrite,
                      std::unique_ptr<MediumFile>* out) override {
    if (forWrite || path.empty()) return Medium::OpenExisting(path, forWrite, out);
    checkedValid_ = false;
    DirIndex* parent = nullptr;
    HostEntry entry;
    bool found = false;
    Status s = Lookup(path, true, &parent, &entry, &found);
    if (!s.ok()) return s;
    if (!found) return Status::Fail(DosError::kFileNotFound);
    UniqueFd fd;
    struct stat st {};
    // Anything unusual takes the long way, which tells it as DOS would.
    if (entry.isDir || !OpenHostEntry(parent->fd(), entry, O_RDONLY, &fd, &st).ok())
      return Medium::OpenExisting(path, forWrite, out);
    *out = std::make_unique<DirFile>(std::move(fd), false, options_.readOnly, StateFor(st), space_,
                                     st.st_mtim);
    return Status::Ok();
  }

  Status Create(const DosPath& path, uint8_t attr, std::unique_ptr<MediumFile>* out) override {
    bool check = !TakeChecked(path);
    if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
    if (path.empty() || (attr & (kAttrDirectory | kAttrVolume)))
      return Status::Fail(DosError::kAccessDenied);
    if (!IsValidDosName(path.back())) return Status::Fail(DosError::kPathNotFound);
    DirIndex* parent = nullptr;
    HostEntry entry;
    bool found = false;
    Status s = Lookup(path, check, &parent, &entry, &found);
    if (!s.ok()) return s;
    UniqueFd fd;
    struct stat st {};
    std::shared_ptr<FileState> state;
    if (found) {
      if (entry.isDir) return Status::Fail(DosError::kAccessDenied);
      s = OpenHostEntry(parent->fd(), entry, O_RDWR, &fd, &st);
      if (!s.ok()) return s;
      if (IsHostReadOnly(st)) return Status::Fail(DosError::kAccessDenied);
      state = StateFor(st);
      // Data another handle holds back would land after the truncation.
      if (state->holder) {
        s = state->holder->Flush();
        if (!s.ok()) return s;
      }
      if (::ftruncate(fd.get(), 0) != 0) return HostError(errno, HostOp::kWrite);
      ++state->truncations;
      if (space_) space_->Resize(state->size, 0);
      state->size = 0;
    } else {
      uint64_t taken = 0;
      s = TakeEntry(*parent, path.size() - 1, 0, check, &taken);
      if (!s.ok()) return s;
      std::string host = ToDosName(path.back());
      fd = UniqueFd(::openat(parent->fd(), host.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!fd.valid()) {
        int err = errno;
        if (space_) space_->Give(taken);
        return HostError(err, HostOp::kCreate);
      }
      parent->Added({host, host, false});
      if ((attr & kAttrReadOnly) && HostFstat(fd.get(), &st) != 0)
        return HostError(errno, HostOp::kCreate);
      // No other handle can know a file just made: its identity is looked up
      // only if one may need it while it is still open.
      state = std::make_shared<FileState>();
      state->unkeyedFd = fd.get();
      if (unkeyed_.size() >= kMaxOpenDirs)
        std::erase_if(unkeyed_, [](const std::weak_ptr<FileState>& w) { return w.expired(); });
      unkeyed_.push_back(state);
    }
    // The open handle keeps its write access; the host file becomes read-only.
    if ((attr & kAttrReadOnly) && ::fchmod(fd.get(), st.st_mode & 07555) != 0)
      return HostError(errno, HostOp::kCreate);
    *out =
        std::make_unique<DirFile>(std::move(fd), true, false, std::move(state), space_, st.st_mtim);
    return Status::Ok();
  }

  Status MakeDir(const DosPath& path) override {
    bool check = !TakeChecked(path);
    if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
    if (path.empty()) return Status::Fail(DosError::kAccessDenied);
    if (!IsValidDosName(path.back())) return Status::Fail(DosError::kPathNotFound);
    DirIndex* parent = nullptr;
    HostEntry entry;
    bool found = false;
    Status s = Lookup(path, check, &parent, &entry, &found);
    if (!s.ok()) return s;
    if (found) return Status::Fail(DosError::kAccessDenied);
    uint64_t taken = 0;
    s = TakeEntry(*parent, path.size() - 1, space_ ? space_->DirClusters(0) : 0, check, &taken);
    if (!s.ok()) return s;
    std::string host = ToDosName(path.back());
    if (::mkdirat(parent->fd(), host.c_str(), 0777) != 0) {
      int err = errno;
      if (space_) space_->Give(taken);
      return HostError(err, HostOp::kCreate);
    }
    parent->Added({host, host, true});
    return Status::Ok();
  }

  Status GetLabel(std::string* label, bool* present) override {
    *present = label_.has_value();
    *label = label_ ? *label_ : std::string(kLabelChars, ' ');
    return Status::Ok();
  }

  // The label lives in the medium for the run; the host directory never sees it.
  Status SetLabel(const std::string& label11) override {
    checkedValid_ = false;
    if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
    if (!label_ && space_) {
      Status s = RootHasRoom(true);
      if (!s.ok()) return s;
    }
    label_ = PadLabel(label11);
    return Status::Ok();
  }

  Status DeleteLabel() override {
    checkedValid_ = false;
    if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
    if (!label_) return Status::Fail(DosError::kFileNotFound);
    label_.reset();
    return Status::Ok();
  }

 private:
  // The index of the directory the first n elements of path name, each
  // element resolved against its parent's index.
  // Without check the indexes are taken as they are: the call just before
  // checked them.
  Status WalkTo(const DosPath& path, size_t n, bool check, DirIndex** out) {
    if (openDirs_ > kMaxOpenDirs) root_->DropChildren();
    DirIndex* cur = root_.get();
    Status s = cur->Refresh(check);
    if (!s.ok()) return s;
    for (size_t i = 0; i < n; ++i) {
      if (!IsValidDosName(path[i])) return Status::Fail(DosError::kPathNotFound);
      const HostEntry* e = cur->Find(ToDosName(path[i]));
      if (!e || !e->isDir) return Status::Fail(DosError::kPathNotFound);
      DirIndex* next = nullptr;
      s = cur->Child(*e, &next);
      if (s.error == DosError::kFileNotFound || s.error == DosError::kAccessDenied)
        return Status::Fail(DosError::kPathNotFound);
      if (!s.ok()) return s;
      s = next->Refresh(check);
      if (!s.ok()) return s;
      cur = next;
    }
    *out = cur;
    return Status::Ok();
  }

  // Finds the parent of a non-empty path and its last element there.
  Status Lookup(const DosPath& path, bool check, DirIndex** parent, HostEntry* entry, bool* found) {
    *found = false;
    Status s = WalkTo(path, path.size() - 1, check, parent);
    if (!s.ok() || !IsValidDosName(path.back())) return s;
    if (const HostEntry* e = (*parent)->Find(ToDosName(path.back()))) {
      *entry = *e;
      *found = true;
    }
    return Status::Ok();
  }

  Status StatEntry(int dirFd, const HostEntry& e, DirEntry* out) {
    struct stat st {};
    if (::fstatat(dirFd, e.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return HostError(errno, HostOp::kLookup);
    if (e.isDir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
      return Status::Fail(DosError::kFileNotFound);
    out->name = e.dosName;
    out->attr = e.isDir ? kAttrDirectory : IsHostReadOnly(st) ? kAttrReadOnly : 0;
    out->size = 0;
    if (!e.isDir) {
      KeyNewFiles();
      auto it = open_.find({st.st_dev, st.st_ino});
      std::shared_ptr<FileState> state = it == open_.end() ? nullptr : it->second.lock();
      uint64_t size = state ? state->size : uint64_t(st.st_size);
      out->size = uint32_t(std::min<uint64_t>(size, 0xFFFFFFFFu));
    }
    ToDosTime(st.st_mtim, &out->date, &out->time);
    return Status::Ok();
  }

  // The state all open handles of a host file share.
  // Enters the files made since the last look, still open, under their host identity.
  void KeyNewFiles() {
    for (const std::weak_ptr<FileState>& w : unkeyed_) {
      std::shared_ptr<FileState> state = w.lock();
      if (!state || state->unkeyedFd < 0) continue;
      struct stat st {};
      if (HostFstat(state->unkeyedFd, &st) == 0) open_[{st.st_dev, st.st_ino}] = state;
      state->unkeyedFd = -1;
    }
    unkeyed_.clear();
  }

  std::shared_ptr<FileState> StateFor(const struct stat& st) {
    KeyNewFiles();
    for (auto it = open_.begin(); it != open_.end();)
      it = it->second.expired() ? open_.erase(it) : std::next(it);
    std::weak_ptr<FileState>& slot = open_[{st.st_dev, st.st_ino}];
    std::shared_ptr<FileState> state = slot.lock();
    if (!state) {
      state = std::make_shared<FileState>();
      state->size = uint64_t(st.st_size);
      slot = state;
    }
    return state;
  }

  // A real root directory has a fixed number of entries, the label among them.
  Status RootHasRoom(bool check) {
    Status s = root_->Refresh(check);
    if (!s.ok()) return s;
    if (root_->size() + (label_ ? 1 : 0) >= options_.format->rootEntries)
      return Status::Fail(DosError::kAccessDenied);
    return Status::Ok();
  }

  // Room on a floppy for a new entry of a directory at depth (0: the root),
  // plus clusters for the entry itself; DOS refuses what does not fit with
  // "access denied".
  // dir is the directory's index, just refreshed.
  Status TakeEntry(DirIndex& dir, size_t depth, uint64_t clusters, bool check, uint64_t* taken) {
    *taken = 0;
    if (!space_) return Status::Ok();
    if (depth == 0) {
      Status s = RootHasRoom(check);
      if (!s.ok()) return s;
    } else {
      size_t n = dir.size();
      clusters += space_->DirClusters(n + 1) - space_->DirClusters(n);
    }
    if (!space_->Take(clusters)) return Status::Fail(DosError::kAccessDenied);
    *taken = clusters;
    return Status::Ok();
  }

  Status Tally(int dirFd, int depth, uint64_t* clusters) const {
    std::vector<HostEntry> entries;
    Status s = ScanHostDir(dirFd, {}, &entries);
    if (!s.ok()) return s;
    if (depth > 0) *clusters += space_->DirClusters(entries.size());
    for (const HostEntry& e : entries) {
      if (e.isDir) {
        UniqueFd sub;
        struct stat st {};
        if (depth < kMaxDepth && OpenHostEntry(dirFd, e, O_RDONLY, &sub, &st).ok())
          Tally(sub.get(), depth + 1, clusters);
        else
          *clusters += space_->DirClusters(0);
      } else {
        struct stat st {};
        if (::fstatat(dirFd, e.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
          *clusters += space_->FileClusters(uint64_t(st.st_size));
      }
    }
    return Status::Ok();
  }

  // DOS's open and create look the name up (Stat) just before they use it:
  // one check of the host directory serves both calls.
  bool TakeChecked(const DosPath& path) {
    bool same = checkedValid_ && checked_ == path;
    checkedValid_ = false;
    return same;
  }

  DirMediumOptions options_;
  size_t openDirs_ = 0;
  std::unique_ptr<DirIndex> root_;
  DosPath checked_;  // the path of the last call when it was a Stat
  bool checkedValid_ = false;
  std::shared_ptr<DirSpace> space_;
  std::optional<std::string> label_;
  std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FileState>> open_;
  std::vector<std::weak_ptr<FileState>> unkeyed_;  // made here, not yet in open_
};

}  // namespace

std::shared_ptr<Medium> MakeDirMedium(const DirMediumOptions& options, std::string* error) {
  UniqueFd root(::open(options.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    *error = "cannot open directory " + options.hostDir + ": " + std::strerror(errno);
    return nullptr;
  }
  auto medium = std::make_shared<DirMedium>(options, std::move(root));
  if (!medium->Init().ok()) {
    *error = "cannot read directory " + options.hostDir;
    return nullptr;
  }
  return medium;
}

}  // namespace machine
