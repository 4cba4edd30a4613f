#include "machine/media/dir_medium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "machine/host/space.h"
#include "machine/media/dir_medium_impl.h"
#include "machine/media/dos_name.h"
#include "machine/media/host_errors.h"
#include "machine/media/host_stats.h"
#include "machine/media/media_run.h"
#include "machine/text.h"

namespace machine {

namespace {

constexpr size_t kLabelChars = 11;
// A DOS path holds at most 64 characters, so no deeper directory is reachable.
constexpr int kMaxDepth = 32;
// Fixed disks report DOS 3's figures: 16-bit cluster counts of 32K clusters.
constexpr uint16_t kFixedSectorsPerCluster = 64;
constexpr uint64_t kMaxClusters = 65535;
// Entries of a listing whose host status is taken at once.
constexpr size_t kStatShare = 4096;

// A valid path element in upper case, in buf when it must change. The
// kernel's elements are upper case already; another caller's may not be.
std::string_view UpperElement(std::string_view element, char (&buf)[12]) {
  bool changed = false;
  for (size_t i = 0; i < element.size(); ++i) {
    buf[i] = AsciiUpper(element[i]);
    changed |= buf[i] != element[i];
  }
  return changed ? std::string_view(buf, element.size()) : element;
}

bool FindElement(const DirIndex& dir, std::string_view element, HostEntry* out) {
  char buf[12];
  return dir.Find(UpperElement(element, buf), out);
}

}  // namespace

DirMedium::DirMedium(const DirMediumOptions& options, UniqueFd root)
    : options_(options),
      run_(options.run ? options.run : std::make_shared<MediaRun>()),
      root_(std::make_unique<DirIndex>(std::move(root), &openDirs_, &changes_)) {
  if (!options_.fixed) {
    if (!options_.format) options_.format = &DefaultFloppyFormat();
    space_ = std::make_shared<DirSpace>(*options_.format);
  }
  if (options_.label) label_ = PadLabel(*options_.label);
}

// The look a reading of the directory starts with.
Status DirMedium::Init() {
  UniqueFd probe(::openat(root_->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!probe.valid()) return HostError(errno, HostOp::kLookup);
  return Status::Ok();
}

// A disk that is only read is never counted: the count is made the first time
// a request needs it.
Status DirMedium::Counted() {
  if (!space_ || counted_) return Status::Ok();
  Status s = SettleAll();
  if (!s.ok()) return s;
  uint64_t used = 0;
  s = Tally(root_->fd(), 0, &used);
  if (!s.ok()) return s;
  space_->Add(used);
  counted_ = true;
  return Status::Ok();
}

std::string DirMedium::Describe() const {
  std::string text = options_.hostDir;
  if (!options_.fixed) text += std::string(",format=") + std::string(options_.format->name);
  if (options_.label) text += ",label=" + *options_.label;
  if (options_.readOnly) text += ",ro";
  return text;
}

Status DirMedium::Geometry(DiskGeometry* out) {
  *out = DiskGeometry{};
  out->bytesPerSector = kSectorBytes;
  if (space_) {
    Status s = Counted();
    if (!s.ok()) return s;
    out->mediaDescriptor = options_.format->mediaDescriptor;
    out->sectorsPerCluster = options_.format->sectorsPerCluster;
    out->totalClusters = space_->DataClusters();
    out->freeClusters = space_->FreeClusters();
    return Status::Ok();
  }
  // The host's free space counts what the writer thread still has.
  if (Status s = SettleAll(); !s.ok()) return s;
  host::HostSpace space;
  if (int err = host::SpaceOf(root_->fd(), &space); err != 0)
    return HostError(err, HostOp::kLookup);
  uint64_t clusterBytes = uint64_t(kFixedSectorsPerCluster) * kSectorBytes;
  out->mediaDescriptor = 0xF8;
  out->sectorsPerCluster = kFixedSectorsPerCluster;
  out->totalClusters = uint32_t(std::min<uint64_t>(kMaxClusters, space.totalBytes / clusterBytes));
  out->freeClusters =
      uint32_t(std::min<uint64_t>(kMaxClusters, space.availableBytes / clusterBytes));
  return Status::Ok();
}

Status DirMedium::List(const DosPath& dir, std::vector<DirEntry>* out) {
  out->clear();
  return ListEach(dir, [out](DirEntry& e) { out->push_back(std::move(e)); });
}

Status DirMedium::ListEach(const DosPath& dir, const std::function<void(DirEntry&)>& each) {
  DirIndex* index = nullptr;
  Status s = WalkTo(dir, dir.size(), &index);
  if (!s.ok()) return s;
  // Files of the directory the writer thread still has show as written.
  s = SettleDir(*index);
  if (!s.ok()) return s;
  const std::vector<uint32_t>& order = index->Sorted();
  // The host's status is taken a share at a time, so that a directory of
  // many thousands holds only a share of it at once.
  std::vector<HostEntry> entries;
  for (size_t from = 0; from < order.size(); from += kStatShare) {
    size_t to = std::min(order.size(), from + kStatShare);
    entries.clear();
    for (size_t i = from; i < to; ++i) entries.push_back(index->At(order[i]));
    std::vector<HostStat> looked = StatEntries(index->fd(), entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      DirEntry d;
      if (StatEntry(index->fd(), entries[i], &d, &looked[i]).ok()) each(d);
    }
  }
  return Status::Ok();
}

Status DirMedium::Stat(const DosPath& path, DirEntry* out) {
  *out = DirEntry{};
  if (path.empty()) {
    out->attr = kAttrDirectory;
    return Status::Ok();
  }
  DirIndex* parent = nullptr;
  HostEntry entry;
  bool found = false;
  Status s = Lookup(path, &parent, &entry, &found);
  if (!s.ok()) return s;
  if (!found) return Status::Fail(DosError::kFileNotFound);
  return StatEntry(parent->fd(), entry, out);
}

Status DirMedium::GetLabel(std::string* label, bool* present) {
  *present = label_.has_value();
  *label = label_ ? *label_ : std::string(kLabelChars, ' ');
  return Status::Ok();
}

// The label lives in the medium for the run; the host directory never sees it.
Status DirMedium::SetLabel(const std::string& label11) {
  if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
  if (!label_ && space_) {
    Status s = RootHasRoom();
    if (!s.ok()) return s;
  }
  label_ = PadLabel(label11);
  return Status::Ok();
}

Status DirMedium::DeleteLabel() {
  if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
  if (!label_) return Status::Fail(DosError::kFileNotFound);
  label_.reset();
  return Status::Ok();
}

// The index of the directory the first n elements of path name, each
// element resolved against its parent's index.
Status DirMedium::WalkTo(const DosPath& path, size_t n, DirIndex** out) {
  if (openDirs_ > kMaxOpenDirs) {
    root_->DropChildren();
    ++changes_;
  }
  DirIndex* cur = root_.get();
  // A directory held open whose own times have not moved is still the one its
  // path leads to: moving or removing it changes them, and no other entry can
  // take its name. Its parents need no look then.
  size_t i = 0;
  for (; i < n && IsValidDosName(path[i]); ++i) {
    char buf[12];
    DirIndex* held = cur->HeldChild(UpperElement(path[i], buf));
    if (!held || !held->Unmoved(CallId())) break;
    cur = held;
  }
  if (n > 0 && i == n) {
    *out = cur;
    return Status::Ok();
  }
  Status s = cur->Refresh(CallId());
  if (!s.ok()) return s;
  for (; i < n; ++i) {
    if (!IsValidDosName(path[i])) return Status::Fail(DosError::kPathNotFound);
    HostEntry e;
    if (!FindElement(*cur, path[i], &e) || !e.isDir) return Status::Fail(DosError::kPathNotFound);
    DirIndex* next = nullptr;
    s = cur->Child(e, &next);
    if (s.error == DosError::kFileNotFound || s.error == DosError::kAccessDenied)
      return Status::Fail(DosError::kPathNotFound);
    if (!s.ok()) return s;
    s = next->Refresh(CallId());
    if (!s.ok()) return s;
    cur = next;
  }
  *out = cur;
  return Status::Ok();
}

// Finds the parent of a non-empty path and its last element there; a file
// found is settled, unless the caller (an open for writing) settles it itself.
// Within one DOS call the host is taken as it was found, so a second look at
// a path found missing, as a create makes after its check, reuses the first.
Status DirMedium::Lookup(const DosPath& path, DirIndex** parent, HostEntry* entry, bool* found,
                         bool settle) {
  *found = false;
  if (inCall_ && memo_.call == calls_ && memo_.changes == changes_ && memo_.path == path) {
    *parent = memo_.parent;
    return Status::Ok();
  }
  Status s = WalkTo(path, path.size() - 1, parent);
  if (!s.ok() || !IsValidDosName(path.back())) return s;
  if (FindElement(**parent, path.back(), entry)) {
    *found = true;
    if (settle && !entry->isDir) return SettleFile(**parent, entry->hostName);
  } else if (inCall_) {
    memo_.call = calls_;
    memo_.changes = changes_;
    memo_.path = path;
    memo_.parent = *parent;
  }
  return Status::Ok();
}

// A file of the root under its own upper-case name needs no look at the root:
// no other spelling can stand before that name, and whatever file the host now
// has under it is the one a fresh look would find. Before the root is first
// read the host's file of that name is taken as the entry; after, the index
// must have it. Anything else (no such file, another kind, a descriptor kept
// for the name) takes the long way.
bool DirMedium::OpenRootFileByName(const DosPath& path, std::unique_ptr<MediumFile>* out,
                                   Status* result) {
  std::string_view element = path[0];
  if (!IsValidDosName(element)) return false;
  char buf[12];
  std::string_view name = UpperElement(element, buf);
  HostEntry entry{std::string(name), std::string(name), false};
  if (root_->loaded()) {
    HostEntry e;
    if (!root_->Find(name, &e) || e.isDir || e.hostName != name) return false;
    if (run_->pending.Any()) {
      *result = SettleFile(*root_, entry.hostName);
      if (!result->ok()) return true;
    }
  } else if (run_->pending.Any()) {
    // Whether pending writes are of this directory is known once it is read.
    return false;
  }
  if (root_->spares()->Has(entry.hostName)) return false;
  // Not blocking: a FIFO put in the file's place opens at once and is refused.
  UniqueFd fd(::openat(root_->fd(), entry.hostName.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || HostFstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *result = MakeFile(*root_, entry, path, false, std::move(fd), st, out);
  return true;
}

Status DirMedium::StatEntry(int dirFd, const HostEntry& e, DirEntry* out, const HostStat* looked) {
  struct stat st {};
  if (looked) {
    if (looked->err != 0) return HostError(looked->err, HostOp::kLookup);
    st = looked->st;
  } else if (::fstatat(dirFd, e.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return HostError(errno, HostOp::kLookup);
  }
  // Another link of the file may lead to one whose writes are pending.
  if (st.st_nlink > 1 && !e.isDir && run_->pending.Any()) {
    Status s = SettleAll();
    if (!s.ok()) return s;
    if (::fstatat(dirFd, e.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return HostError(errno, HostOp::kLookup);
  }
  if (e.isDir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
    return Status::Fail(DosError::kFileNotFound);
  out->name = e.dosName;
  out->attr = e.isDir ? kAttrDirectory : IsHostReadOnly(st) ? kAttrReadOnly : 0;
  out->size = 0;
  if (!e.isDir) {
    KeyNewFiles();
    std::shared_ptr<FileState> state = open_.Find(st.st_dev, st.st_ino);
    uint64_t size = state ? state->size : uint64_t(st.st_size);
    out->size = uint32_t(std::min<uint64_t>(size, 0xFFFFFFFFu));
  }
  times_->ToDos(st.st_mtim, &out->date, &out->time);
  return Status::Ok();
}

// A real root directory has a fixed number of entries, the label among them.
Status DirMedium::RootHasRoom() {
  Status s = root_->Refresh(CallId());
  if (!s.ok()) return s;
  if (root_->size() + (label_ ? 1 : 0) >= options_.format->rootEntries)
    return Status::Fail(DosError::kAccessDenied);
  return Status::Ok();
}

Status DirMedium::Tally(int dirFd, int depth, uint64_t* clusters) const {
  std::vector<HostEntry> entries;
  Status s = ScanHostDir(dirFd, &entries);
  if (!s.ok()) return s;
  if (depth > 0) *clusters += space_->DirClusters(entries.size());
  for (const HostEntry& e : entries) {
    if (e.isDir) {
      UniqueFd sub;
      struct stat st {};
      if (depth < kMaxDepth && OpenHostEntry(dirFd, e, O_RDONLY, &sub, &st).ok())
        // A subdirectory that cannot be read counts what was read of it.
        Tally(sub.get(), depth + 1, clusters).Ignore();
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

FilePlace DirMedium::PlaceOf(const DirIndex& dir, const std::string& hostName,
                             const DosPath& path) const {
  return {dir.dev(), dir.ino(), hostName, LogIndex(), path};
}

Status DirMedium::SettleFile(const DirIndex& dir, const std::string& hostName) {
  return run_->pending.SettleFile(dir.dev(), dir.ino(), hostName);
}

Status DirMedium::SettleDir(const DirIndex& dir) {
  return run_->pending.SettleDir(dir.dev(), dir.ino());
}

Status DirMedium::SettleAll() { return run_->pending.Settle(); }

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
