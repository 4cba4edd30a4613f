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

bool SpareFds::Has(const std::string& hostName) const {
  for (const Spare& s : spares_)
    if (s.hostName == hostName) return true;
  return false;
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
  ino_ = st.st_ino;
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
  entries_.clear();
  slots_.clear();
  sorted_.clear();
  children_.clear();
  // A name may stand for another file now.
  spares_ = std::make_shared<SpareFds>();
  Status s = ScanHostDir(fd_.get(), {}, &entries);
  if (!s.ok()) return s;
  entries_.reserve(entries.size());
  Rehash(entries.size());
  for (HostEntry& e : entries) Insert(std::move(e));
  // The scan's order is the sorted one.
  sorted_.reserve(entries_.size());
  for (const Named& n : entries_) sorted_.push_back(&n.entry);
  sortedValid_ = true;
  Remember(st);
  loaded_ = true;
  return Status::Ok();
}

const HostEntry* DirIndex::Find(std::string_view dosName) const {
  if (slots_.empty()) return nullptr;
  uint64_t h = NameHash()(dosName);
  uint32_t tag = uint32_t(h >> 32);
  size_t mask = slots_.size() - 1;
  for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
    uint64_t slot = slots_[i];
    if (slot == 0) return nullptr;
    if (uint32_t(slot >> 32) != tag) continue;
    const HostEntry& e = entries_[uint32_t(slot) - 1].entry;
    if (e.dosName == dosName) return &e;
  }
}

bool DirIndex::Insert(HostEntry entry) {
  if (Find(entry.dosName)) return false;
  if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(entries_.size() + 1);
  FcbChars fcb = ToFcbChars(entry.dosName);
  entries_.push_back({std::move(entry), fcb});
  Place(entries_.size() - 1);
  return true;
}

void DirIndex::Place(size_t index) {
  uint64_t h = NameHash()(entries_[index].entry.dosName);
  size_t mask = slots_.size() - 1;
  size_t i = size_t(h) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = (h >> 32 << 32) | (index + 1);
}

// At most half the slots are used, so a probe soon meets an empty one.
void DirIndex::Rehash(size_t minEntries) {
  size_t n = 16;
  while (n < 2 * minEntries) n *= 2;
  if (n <= slots_.size()) return;
  slots_.assign(n, 0);
  for (size_t i = 0; i < entries_.size(); ++i) Place(i);
}

const std::vector<const HostEntry*>& DirIndex::Sorted() {
  if (sortedValid_) return sorted_;
  std::vector<const Named*> named;
  named.reserve(entries_.size());
  for (const Named& n : entries_) named.push_back(&n);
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
  // A new entry may move the others: the sorted view is made again.
  if (Insert(std::move(entry))) sortedValid_ = false;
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
