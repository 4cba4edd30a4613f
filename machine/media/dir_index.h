#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/media/dos_name.h"
#include "machine/media/host_dir.h"
#include "machine/media/status.h"

namespace machine {

// Descriptors of files of one directory that DOS has closed, kept for the
// next open of the same name: reopening a file, as a copy does at every refill
// of its buffer, costs no host open. They last while the directory is unchanged.
class SpareFds {
 public:
  // A kept descriptor of hostName that can write when forWrite; invalid when none.
  UniqueFd Take(const std::string& hostName, bool forWrite);
  void Put(std::string hostName, bool canWrite, UniqueFd fd);
  bool Has(const std::string& hostName) const;

 private:
  static constexpr size_t kMaxSpares = 2;
  struct Spare {
    std::string hostName;
    bool canWrite;
    UniqueFd fd;
  };
  std::vector<Spare> spares_;  // oldest first
};

// The visible entries of one open host directory by DOS name. The directory is
// read once and again only when its change time moves, so a lookup costs one
// fstat; the medium's own creates update it in place. Subdirectories reached
// through it stay open while it is unchanged. Entries are kept packed, about
// 30 bytes each with their table, as an installation may fill a directory
// with tens of thousands.
class DirIndex {
  // Only subdirectories are kept by name, a few per directory.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
      uint64_t h = 14695981039346656037ull;
      for (char c : name) h = (h ^ uint8_t(c)) * 1099511628211ull;
      return size_t(h ^ (h >> 29));
    }
  };
  template <class T>
  using ByName = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

 public:
  // openDirs counts the indexes alive, this one included, for the owner's limit;
  // rescans, when given, counts every reading of this or a subdirectory again,
  // which drops the subdirectories' indexes.
  DirIndex(UniqueFd fd, size_t* openDirs, uint64_t* rescans = nullptr);
  ~DirIndex();
  DirIndex(const DirIndex&) = delete;
  DirIndex& operator=(const DirIndex&) = delete;

  int fd() const { return fd_.get(); }
  // True once the directory has been read.
  bool loaded() const { return loaded_; }
  // The host file system the directory lives on and its inode there, once read.
  dev_t dev() const { return dev_; }
  ino_t ino() const { return ino_; }
  // Reads the directory again when something changed it since the last look.
  // call names the DOS call the look belongs to (0: none); a directory looked
  // at during the same call is taken as it is.
  Status Refresh(uint64_t call = 0);
  // The entry standing for a DOS name into *out; false when there is none.
  bool Find(std::string_view dosName, HostEntry* out) const;
  size_t size() const { return entries_.size(); }
  // The entries' positions in ScanHostDir's order, for At; valid until the
  // next Refresh or Added.
  const std::vector<uint32_t>& Sorted();
  HostEntry At(uint32_t position) const { return entries_[position].Unpack(); }
  // Records an entry the owner has just made here, and the directory's new
  // change time, so the next Refresh reads nothing.
  void Added(const HostEntry& entry);
  // The subdirectory entry names, opened once and kept while this directory is
  // unchanged; not refreshed. entry must come from Find.
  Status Child(const HostEntry& entry, DirIndex** out);
  // The subdirectory index held for an upper-case DOS name when no other entry
  // of this directory could come to stand for that name: its host name is the
  // name itself, which sorts before every other spelling. Null otherwise.
  DirIndex* HeldChild(std::string_view dosName) const;
  // True when a look at the host, once per call, finds the directory as the
  // index has it and still linked. False changes nothing: Refresh decides.
  bool Unmoved(uint64_t call);
  void DropChildren() { children_.clear(); }
  // The descriptors kept for this directory as it now stands.
  const std::shared_ptr<SpareFds>& spares() const { return spares_; }

 private:
  bool Unchanged(const struct stat& st) const;
  void Remember(const struct stat& st);
  // The slot of an FCB name: its entry's, or the empty one where it would go.
  size_t SlotOf(const FcbChars& fcb) const;
  void Rehash(size_t minEntries);

  UniqueFd fd_;
  std::string hostName_;  // in the parent, for a subdirectory
  size_t* openDirs_;
  uint64_t* rescans_;
  bool loaded_ = false;
  uint64_t checkedIn_ = 0;  // the call of the last look, 0 when none
  struct timespec mtime_ {};
  struct timespec ctime_ {};
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  // The entries, and an open-addressed table over them: each slot the
  // position + 1 of an entry (0: empty), at most half of them used.
  std::vector<PackedHostEntry> entries_;
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> sorted_;
  bool sortedValid_ = false;
  ByName<std::unique_ptr<DirIndex>> children_;
  std::shared_ptr<SpareFds> spares_ = std::make_shared<SpareFds>();
};

}  // namespace machine
