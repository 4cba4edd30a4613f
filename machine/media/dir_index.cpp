#include "machine/media/dir_index.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "machine/media/dos_name.h"
#include "machine/media/host_errors.h"

namespace machine {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

UniqueFd SpareFds::Take(const std::string& hostName, bool forWrite) {
  for (auto it = spares_.begin(); it != spares_.end(); ++it) {
    if (it->hostName != hostName || (forWrite && !it->canWrite)) continue;
    UniqueFd fd = std::move(it->fd);
    spares_.erase(it);
    return fd;
  }
  return UniqueFd();
}

void SpareFds::Put(std::string hostName, bool canWrite, UniqueFd fd) {
  if (spares_.size() >= kMaxSpares) spares_.erase(spares_.begin());
  spares_.push_back({std::move(hostName), canWrite, std::move(fd)});
}

DirIndex::DirIndex(UniqueFd fd, size_t* openDirs, uint64_t* rescans)
    : fd_(std::move(fd)), openDirs_(openDirs), rescans_(rescans) {
  ++*openDirs_;
}

DirIndex::~DirIndex() {
  children_.clear();
  --*openDirs_;
}

bool DirIndex::Unchanged(const struct stat& st) const {
  return loaded_ && SameTime(st.st_mtim, mtime_) && SameTime(st.st_ctim, ctime_);
}

void DirIndex::Remember(const struct stat& st) {
  dev_ = st.st_dev;
  mtime_ = st.st_mtim;
  ctime_ = st.st_ctim;
}

Status DirIndex::Refresh(uint64_t call) {
  if (loaded_ && call != 0 && call == checkedIn_) return Status::Ok();
  struct stat st {};
  if (HostFstat(fd_.get(), &st) != 0) return HostError(errno, HostOp::kLookup);
  checkedIn_ = call;
  if (Unchanged(st)) return Status::Ok();
  // The time is taken before the scan, so a change made during it shows next time.
  std::vector<HostEntry> entries;
  if (rescans_) ++*rescans_;
  loaded_ = false;
  byName_.clear();
  sorted_.clear();
  children_.clear();
  // A name may stand for another file now.
  spares_ = std::make_shared<SpareFds>();
  Status s = ScanHostDir(fd_.get(), {}, &entries);
  if (!s.ok()) return s;
  byName_.reserve(entries.size());
  sorted_.reserve(entries.size());
  for (HostEntry& e : entries) {
    std::string key = e.dosName;
    FcbChars fcb = ToFcbChars(key);
    auto [it, fresh] = byName_.emplace(std::move(key), Named{std::move(e), fcb});
    if (fresh) sorted_.push_back(&it->second.entry);
  }
  sortedValid_ = true;
  Remember(st);
  loaded_ = true;
  return Status::Ok();
}

const HostEntry* DirIndex::Find(std::string_view dosName) const {
  auto it = byName_.find(dosName);
  return it == byName_.end() ? nullptr : &it->second.entry;
}

const std::vector<const HostEntry*>& DirIndex::Sorted() {
  if (sortedValid_) return sorted_;
  std::vector<const Named*> named;
  named.reserve(byName_.size());
  for (const auto& [name, n] : byName_) named.push_back(&n);
  std::sort(named.begin(), named.end(),
            [](const Named* a, const Named* b) { return FcbLess(a->fcb, b->fcb); });
  sorted_.clear();
  for (const Named* n : named) sorted_.push_back(&n->entry);
  sortedValid_ = true;
  return sorted_;
}

void DirIndex::Added(HostEntry entry) {
  struct stat st {};
  // Without the new time the next look reads the directory again.
  if (HostFstat(fd_.get(), &st) != 0) {
    loaded_ = false;
    return;
  }
  std::string key = entry.dosName;
  FcbChars fcb = ToFcbChars(key);
  if (byName_.emplace(std::move(key), Named{std::move(entry), fcb}).second) sortedValid_ = false;
  Remember(st);
}

Status DirIndex::Child(const HostEntry& entry, DirIndex** out) {
  auto it = children_.find(entry.dosName);
  if (it == children_.end()) {
    UniqueFd fd;
    struct stat st {};
    Status s = OpenHostEntry(fd_.get(), entry, O_RDONLY, &fd, &st);
    if (!s.ok()) return s;
    it = children_
             .emplace(entry.dosName, std::make_unique<DirIndex>(std::move(fd), openDirs_, rescans_))
             .first;
    it->second->hostName_ = entry.hostName;
  }
  *out = it->second.get();
  return Status::Ok();
}

DirIndex* DirIndex::HeldChild(std::string_view dosName) const {
  auto it = children_.find(dosName);
  if (it == children_.end() || it->second->hostName_ != dosName) return nullptr;
  return it->second.get();
}

bool DirIndex::Unmoved(uint64_t call) {
  if (!loaded_) return false;
  if (call != 0 && call == checkedIn_) return true;
  struct stat st {};
  if (HostFstat(fd_.get(), &st) != 0 || st.st_nlink == 0 || !Unchanged(st)) return false;
  checkedIn_ = call;
  return true;
}

}  // namespace machine
