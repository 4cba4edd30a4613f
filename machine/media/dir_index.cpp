/*
 * Keeps a host directory's entries in memory under their DOS names and scans the directory again
 * when its times on the host have changed. Refresh fills the entry list, a hash table of positions
 * in it and a sorted view; Find and Sorted answer from these without asking the host. Added enters
 * a new name without a rescan. Subdirectories hang below as a tree of the same kind, and a rescan
 * drops them together with the spare descriptors.
 */
#include "machine/media/dir_index.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/media/dos_name.h"
#include "machine/media/host_errors.h"

namespace machine {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The 11 bytes mixed into one word: names like S00001 to S50000 differ in a
// few middle bytes, which must reach the low bits the table uses.
size_t HashFcb(const FcbChars& fcb) {
  // The last three bytes fill only part of b; the rest stays zero, so equal names hash alike.
  uint64_t a = 0, b = 0;
  std::memcpy(&a, fcb.data(), 8);
  std::memcpy(&b, fcb.data() + 8, 3);
  uint64_t x = a ^ (b * 0x9E3779B97F4A7C15ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return size_t(x ^ (x >> 31));
}

}  // namespace

// Hands over the first spare that fits and forgets it. A reader may get a writable descriptor, but
// a writer does not get a read-only one; an empty result means none fits.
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
  // When full, the spare put in longest ago makes room.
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

// Children count themselves out through the same counter, so it must outlive the whole tree.
DirIndex::~DirIndex() {
  children_.clear();
  --*openDirs_;
}

bool DirIndex::Unchanged(const struct stat& st) const {
  // The change time is compared too, because a program can set the modification time back but not
  // that one.
  return loaded_ && SameTime(st.st_mtim, mtime_) && SameTime(st.st_ctim, ctime_);
}

void DirIndex::Remember(const struct stat& st) {
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  mtime_ = st.st_mtim;
  ctime_ = st.st_ctim;
}

Status DirIndex::Refresh(uint64_t call) {
  // Within one nonzero call the directory is looked at once; call 0 asks the host each time.
  if (loaded_ && call != 0 && call == checkedIn_) return Status::Ok();
  struct stat st {};
  if (HostFstat(fd_.get(), &st) != 0) return HostError(errno, HostOp::kLookup);
  checkedIn_ = call;
  if (Unchanged(st)) return Status::Ok();
  // The time is taken before the scan, so a change made during it shows next time.
  if (rescans_) ++*rescans_;
  // Cleared first, so that a failed scan leaves the index unloaded and the next Refresh scans
  // again.
  loaded_ = false;
  entries_.clear();
  slots_.clear();
  sorted_.clear();
  // Pointers that Child gave out earlier end here.
  children_.clear();
  // A name may stand for another file now.
  spares_ = std::make_shared<SpareFds>();
  Status s = ScanHostDir(fd_.get(), &entries_);
  if (!s.ok()) return s;
  Rehash(entries_.size());
  // The scan's order is the sorted one.
  sorted_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) sorted_[i] = uint32_t(i);
  sortedValid_ = true;
  Remember(st);
  loaded_ = true;
  return Status::Ok();
}

// Gives the slot that holds the name, or the empty one where it belongs. The table must not be
// empty, its size must be a power of two for the mask, and a free slot must exist or the probe
// would not end. With 16 slots, a probe past 15 goes on at 0.
size_t DirIndex::SlotOf(const FcbChars& fcb) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = HashFcb(fcb) & mask;; i = (i + 1) & mask) {
    // Slots hold the position plus one, so that 0 can mean empty.
    uint32_t slot = slots_[i];
    if (slot == 0 || entries_[slot - 1].fcb == fcb) return i;
  }
}

bool DirIndex::Find(std::string_view dosName, HostEntry* out) const {
  if (slots_.empty() || !IsValidDosName(dosName)) return false;
  uint32_t slot = slots_[SlotOf(ToFcbChars(dosName))];
  if (slot == 0) return false;
  *out = entries_[slot - 1].Unpack();
  return true;
}

// At most half the slots are used, so a probe soon meets an empty one.
void DirIndex::Rehash(size_t minEntries) {
  // 8 entries fit in 16 slots; 9 need 18 and so get 32.
  size_t n = 16;
  while (n < 2 * minEntries) n *= 2;
  if (n <= slots_.size()) return;
  // A new size changes the mask and with it the place of a name, so all entries are put in afresh.
  slots_.assign(n, 0);
  for (size_t i = 0; i < entries_.size(); ++i) slots_[SlotOf(entries_[i].fcb)] = uint32_t(i + 1);
}

// Sorting waits until the order is asked for, so a run of added names costs one sort.
const std::vector<uint32_t>& DirIndex::Sorted() {
  if (sortedValid_) return sorted_;
  sorted_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) sorted_[i] = uint32_t(i);
  std::sort(sorted_.begin(), sorted_.end(),
            [&](uint32_t a, uint32_t b) { return FcbLess(entries_[a].fcb, entries_[b].fcb); });
  sortedValid_ = true;
  return sorted_;
}

void DirIndex::Added(const HostEntry& entry) {
  struct stat st {};
  // Without the new time the next look reads the directory again.
  if (HostFstat(fd_.get(), &st) != 0) {
    loaded_ = false;
    return;
  }
  PackedHostEntry packed = PackedHostEntry::Pack(entry.hostName, entry.isDir);
  // Growing comes before the slot is looked up, since it moves the slots. With 16 slots the ninth
  // entry makes 18 > 16 and the table grows to 32.
  if (slots_.empty() || (entries_.size() + 1) * 2 > slots_.size()) Rehash(entries_.size() + 1);
  size_t at = SlotOf(packed.fcb);
  if (slots_[at] == 0) {
    entries_.push_back(packed);
    slots_[at] = uint32_t(entries_.size());
    // A new entry may move the others: the sorted view is made again.
    sortedValid_ = false;
  }
  Remember(st);
}

// The child stays owned by this index and is not scanned here. A failed open stores nothing, so a
// later call tries again.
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

// Opens nothing, and answers only if the host spells the name exactly as DOS does: a host
// directory "Games" is not found as GAMES.
DirIndex* DirIndex::HeldChild(std::string_view dosName) const {
  auto it = children_.find(dosName);
  if (it == children_.end() || it->second->hostName_ != dosName) return nullptr;
  return it->second.get();
}

bool DirIndex::Unmoved(uint64_t call) {
  if (!loaded_) return false;
  if (call != 0 && call == checkedIn_) return true;
  struct stat st {};
  // A removed directory can still be looked at through its open descriptor, but its link count is
  // then 0. Unlike Refresh, this reports a change without scanning.
  if (HostFstat(fd_.get(), &st) != 0 || st.st_nlink == 0 || !Unchanged(st)) return false;
  checkedIn_ = call;
  return true;
}

}  // namespace machine
