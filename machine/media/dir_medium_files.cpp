// The directory medium's opens, creates and new directories, and the state
// the open handles of one host file share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "machine/clock.h"
#include "machine/media/dir_medium_impl.h"
#include "machine/media/dos_name.h"
#include "machine/media/host_errors.h"
#include "machine/media/host_replace.h"
#include "machine/media/media_run.h"

namespace machine {

Status DirMedium::Open(const DosPath& path, bool forWrite, std::unique_ptr<MediumFile>* out) {
  DirIndex* parent = nullptr;
  HostEntry entry;
  bool found = false;
  Status s = path.empty() ? Status::Fail(DosError::kAccessDenied)
                          : Lookup(path, &parent, &entry, &found, !forWrite);
  if (!s.ok()) return s;
  if (!found) return Status::Fail(DosError::kFileNotFound);
  if (entry.isDir) return Status::Fail(DosError::kAccessDenied);
  if (forWrite && options_.readOnly) return Status::Hard(Critical::kWriteProtected);
  UniqueFd fd;
  struct stat st {};
  std::unique_ptr<ClosedFile> resumed;
  s = OpenFileEntry(*parent, entry, path, forWrite, &fd, &st, &resumed);
  if (!s.ok()) return s;
  if (resumed) return Resume(std::move(resumed), st, out);
  return MakeFile(*parent, entry, path, forWrite, std::move(fd), st, out);
}

// An existing file is looked up once: the host descriptor's own status stands
// for the separate look at the entry. Anything unusual takes the long way,
// which tells it as DOS would.
Status DirMedium::OpenExisting(const DosPath& path, bool forWrite,
                               std::unique_ptr<MediumFile>* out) {
  if (path.empty() || (forWrite && options_.readOnly))
    return Medium::OpenExisting(path, forWrite, out);
  if (Status s; !forWrite && path.size() == 1 && OpenRootFileByName(path, out, &s)) return s;
  DirIndex* parent = nullptr;
  HostEntry entry;
  bool found = false;
  Status s = Lookup(path, &parent, &entry, &found, !forWrite);
  if (!s.ok()) return s;
  if (!found) return Status::Fail(DosError::kFileNotFound);
  UniqueFd fd;
  struct stat st {};
  std::unique_ptr<ClosedFile> resumed;
  if (entry.isDir) return Medium::OpenExisting(path, forWrite, out);
  s = OpenFileEntry(*parent, entry, path, forWrite, &fd, &st, &resumed);
  if (s.hard()) return s;
  if (!s.ok()) return Medium::OpenExisting(path, forWrite, out);
  if (resumed) return Resume(std::move(resumed), st, out);
  return MakeFile(*parent, entry, path, forWrite, std::move(fd), st, out);
}

Status DirMedium::OpenFileEntry(DirIndex& dir, const HostEntry& entry, const DosPath& path,
                                bool forWrite, UniqueFd* fd, struct stat* st,
                                std::unique_ptr<ClosedFile>* resumed) {
  if (forWrite) {
    // The file DOS closed last under this name goes on with its run while it
    // is still one DOS may write; any other pending write of it is done first.
    std::unique_ptr<ClosedFile> closed;
    if (resumed) closed = run_->pending.TakeClosed(PlaceOf(dir, entry.hostName, path));
    if (closed) {
      auto* held = dynamic_cast<HeldClosedFile*>(closed.get());
      if (held && held->Parts().file->Stat(st) == 0 && S_ISREG(st->st_mode) &&
          !IsHostReadOnly(*st) && st->st_nlink == 1) {
        *resumed = std::move(closed);
        return Status::Ok();
      }
      Status s = run_->pending.KeepClosed(std::move(closed));
      if (!s.ok()) return s;
    }
    Status s = SettleFile(dir, entry.hostName);
    if (!s.ok()) return s;
  }
  UniqueFd spare = dir.spares()->Take(entry.hostName, forWrite);
  if (spare.valid() && HostFstat(spare.get(), st) == 0 && S_ISREG(st->st_mode)) {
    *fd = std::move(spare);
    return Status::Ok();
  }
  return OpenHostEntry(dir.fd(), entry, forWrite ? O_RDWR : O_RDONLY, fd, st);
}

Status DirMedium::Resume(std::unique_ptr<ClosedFile> file, const struct stat& st,
                         std::unique_ptr<MediumFile>* out) {
  Status s = Counted();
  if (!s.ok()) return s;
  DirFile::Setup setup;
  setup.writeProtected = options_.readOnly;
  setup.space = space_;
  setup.run = run_;
  *out = DirFile::Resume(std::move(file), st.st_mtim, std::move(setup));
  return Status::Ok();
}

DirFile::Setup DirMedium::SetupFor(const DirIndex& dir, const std::string& hostName,
                                   const DosPath& path, bool forWrite) const {
  DirFile::Setup setup;
  setup.parts.times = times_;
  setup.parts.spares = dir.spares();
  setup.parts.place = PlaceOf(dir, hostName, path);
  setup.parts.forWrite = forWrite;
  setup.writeProtected = options_.readOnly;
  setup.space = space_;
  setup.run = run_;
  return setup;
}

Status DirMedium::MakeFile(DirIndex& dir, const HostEntry& entry, const DosPath& path,
                           bool forWrite, UniqueFd fd, struct stat st,
                           std::unique_ptr<MediumFile>* out) {
  // Another link of the file may lead to one whose writes are pending.
  if (st.st_nlink > 1 && run_->pending.Any()) {
    Status s = SettleAll();
    if (!s.ok()) return s;
    if (HostFstat(fd.get(), &st) != 0) return HostError(errno, HostOp::kLookup);
  }
  Status s = Status::Ok();
  if (forWrite) {
    if (IsHostReadOnly(st)) return Status::Fail(DosError::kAccessDenied);
    s = Counted();
    if (!s.ok()) return s;
  }
  if (forWrite && st.st_nlink > 1) {
    // The copy must hold what another handle still holds back.
    std::shared_ptr<FileState> shared = StateFor(st);
    s = shared->held.Flush();
    if (s.ok()) s = DetachHostFile(run_->io, dir.fd(), entry.hostName, true, &fd, &st);
    if (!s.ok()) return s;
  }
  DirFile::Setup setup = SetupFor(dir, entry.hostName, path, forWrite);
  setup.parts.file = std::make_shared<HostFile>(std::move(fd), run_->io);
  setup.parts.state = StateFor(st);
  setup.mtime = st.st_mtim;
  *out = std::make_unique<DirFile>(std::move(setup));
  return Status::Ok();
}

Status DirMedium::Create(const DosPath& path, uint8_t attr, std::unique_ptr<MediumFile>* out) {
  if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
  Status counted = Counted();
  if (!counted.ok()) return counted;
  if (path.empty() || (attr & (kAttrDirectory | kAttrVolume)))
    return Status::Fail(DosError::kAccessDenied);
  if (!IsValidDosName(path.back())) return Status::Fail(DosError::kPathNotFound);
  DirIndex* parent = nullptr;
  HostEntry entry;
  bool found = false;
  Status s = Lookup(path, &parent, &entry, &found);
  if (!s.ok()) return s;
  ++changes_;
  UniqueFd fd;
  struct stat st {};
  std::shared_ptr<FileState> state;
  std::string host = found ? entry.hostName : ToDosName(path.back());
  if (found) {
    if (entry.isDir) return Status::Fail(DosError::kAccessDenied);
    // Its pending writes were settled by the look-up: they cannot land after
    // the truncation.
    s = OpenFileEntry(*parent, entry, path, true, &fd, &st);
    if (!s.ok()) return s;
    if (IsHostReadOnly(st)) return Status::Fail(DosError::kAccessDenied);
    state = StateFor(st);
    // Bytes another handle holds back would land after the truncation.
    s = state->held.Flush();
    if (!s.ok()) return s;
    if (st.st_nlink > 1) {
      s = DetachHostFile(run_->io, parent->fd(), entry.hostName, false, &fd, &st);
      if (!s.ok()) return s;
      if (space_) space_->Resize(state->size, 0);
      state = StateFor(st);
    } else {
      if (::ftruncate(fd.get(), 0) != 0) return HostError(errno, HostOp::kWrite);
      ++state->truncations;
      if (space_) space_->Resize(state->size, 0);
      state->size = 0;
    }
  } else {
    uint64_t taken = 0;
    s = TakeEntry(*parent, path.size() - 1, 0, &taken);
    if (!s.ok()) return s;
    fd = UniqueFd(run_->io.OpenAt(parent->fd(), host.c_str(),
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
    state = std::make_shared<FileState>(*run_, parent->dev());
    state->unkeyedFd = fd.get();
    if (unkeyed_.size() >= kMaxOpenDirs)
      std::erase_if(unkeyed_, [](const std::weak_ptr<FileState>& w) { return w.expired(); });
    unkeyed_.push_back(state);
  }
  // The open handle keeps its write access; the host file becomes read-only.
  if ((attr & kAttrReadOnly) && ::fchmod(fd.get(), st.st_mode & 07555) != 0)
    return HostError(errno, HostOp::kCreate);
  DirFile::Setup setup = SetupFor(*parent, host, path, true);
  setup.parts.file = std::make_shared<HostFile>(std::move(fd), run_->io);
  setup.parts.state = std::move(state);
  setup.mtime = st.st_mtim;
  auto file = std::make_unique<DirFile>(std::move(setup));
  file->StampOnClose();
  if (!found && run_->pending.TakeNextBehind()) file->MayGoBehind();
  *out = std::move(file);
  return Status::Ok();
}

Status DirMedium::MakeDir(const DosPath& path) {
  if (options_.readOnly) return Status::Hard(Critical::kWriteProtected);
  Status counted = Counted();
  if (!counted.ok()) return counted;
  if (path.empty()) return Status::Fail(DosError::kAccessDenied);
  if (!IsValidDosName(path.back())) return Status::Fail(DosError::kPathNotFound);
  DirIndex* parent = nullptr;
  HostEntry entry;
  bool found = false;
  Status s = Lookup(path, &parent, &entry, &found);
  if (!s.ok()) return s;
  if (found) return Status::Fail(DosError::kAccessDenied);
  ++changes_;
  uint64_t taken = 0;
  s = TakeEntry(*parent, path.size() - 1, space_ ? space_->DirClusters(0) : 0, &taken);
  if (!s.ok()) return s;
  std::string host = ToDosName(path.back());
  if (run_->io.MakeDirAt(parent->fd(), host.c_str(), 0777) != 0) {
    int err = errno;
    if (space_) space_->Give(taken);
    return HostError(err, HostOp::kCreate);
  }
  parent->Added({host, host, true});
  if (run_->clock.Fixed()) {
    MadeDir made{UniqueFd(::fcntl(parent->fd(), F_DUPFD_CLOEXEC, 0)), host};
    PackDosStamp(run_->clock.Now(), &made.date, &made.time);
    if (made.parent.valid()) madeDirs_.push_back(std::move(made));
  }
  return Status::Ok();
}

// A disk taken out leaves no data of its files behind. Files added to a
// directory move its host time on; one made in the run keeps the machine's
// time of its making once the run is over.
DirMedium::~DirMedium() {
  run_->pending.SettleQuietly();
  for (const MadeDir& d : madeDirs_) {
    struct timespec times[2] = {{0, UTIME_OMIT}, times_->FromDos(d.date, d.time)};
    ::utimensat(d.parent.get(), d.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

// Room on a floppy for a new entry of a directory at depth (0: the root),
// plus clusters for the entry itself; DOS refuses what does not fit with
// "access denied".
// dir is the directory's index, just refreshed.
Status DirMedium::TakeEntry(DirIndex& dir, size_t depth, uint64_t clusters, uint64_t* taken) {
  *taken = 0;
  if (!space_) return Status::Ok();
  if (depth == 0) {
    Status s = RootHasRoom();
    if (!s.ok()) return s;
  } else {
    size_t n = dir.size();
    clusters += space_->DirClusters(n + 1) - space_->DirClusters(n);
  }
  if (!space_->Take(clusters)) return Status::Fail(DosError::kAccessDenied);
  *taken = clusters;
  return Status::Ok();
}

// Enters the files made since the last look, still open, under their host identity.
void DirMedium::KeyNewFiles() {
  for (const std::weak_ptr<FileState>& w : unkeyed_) {
    std::shared_ptr<FileState> state = w.lock();
    if (!state || state->unkeyedFd < 0) continue;
    struct stat st {};
    if (HostFstat(state->unkeyedFd, &st) == 0) open_.Slot(st.st_dev, st.st_ino) = state;
    state->unkeyedFd = -1;
  }
  unkeyed_.clear();
}

std::shared_ptr<FileState> DirMedium::StateFor(const struct stat& st) {
  KeyNewFiles();
  std::weak_ptr<FileState>& slot = open_.Slot(st.st_dev, st.st_ino);
  std::shared_ptr<FileState> state = slot.lock();
  if (!state) {
    state = std::make_shared<FileState>(*run_, st.st_dev);
    state->size = uint64_t(st.st_size);
    slot = state;
  }
  return state;
}

std::shared_ptr<FileState> OpenStates::Find(dev_t dev, ino_t ino) const {
  for (const Entry& e : entries_)
    if (e.dev == dev && e.ino == ino) return e.state.lock();
  return nullptr;
}

std::weak_ptr<FileState>& OpenStates::Slot(dev_t dev, ino_t ino) {
  Entry* free = nullptr;
  for (Entry& e : entries_) {
    if (e.dev == dev && e.ino == ino) return e.state;
    if (!free && e.state.expired()) free = &e;
  }
  if (!free) free = &entries_.emplace_back();
  free->dev = dev;
  free->ino = ino;
  free->state.reset();
  return free->state;
}

}  // namespace machine
