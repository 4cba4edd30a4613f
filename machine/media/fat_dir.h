#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine/media/dos_name.h"
#include "machine/media/fat_entries.h"
#include "machine/media/status.h"

namespace machine {

// The DOS name of an entry a directory search can return ("NAME.EXT", upper
// case), or "" for the end mark, deleted and long-name entries, labels, "."
// and "..", and names DOS could not have written.
std::string VisibleName(const RawDirEntry& e);

// The entries of one directory as read from the disk, with where each lives,
// and an index kept in step with every change of their bytes: the first slot
// of each visible name, the end mark and the lowest free slot. Looking a name
// up or finding room for one then costs as little in a directory of 20,000
// entries as in one of 20. A subdirectory whose chain breaks holds the sound
// part, and tail says what a search that runs past it meets.
class FatDir {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // blockOffsets: where each block of blockBytes lives on the device, in
  // order (the root region, or each cluster of clusters).
  FatDir(std::vector<uint8_t> bytes, std::vector<uint64_t> blockOffsets,
         std::vector<uint32_t> clusters, uint32_t blockBytes, Status tail);

  size_t Count() const { return bytes_.size() / kDirEntryBytes; }
  uint64_t Offset(size_t slot) const;
  RawDirEntry Entry(size_t slot) const { return RawDirEntry::Decode(Raw(slot)); }
  const uint8_t* Raw(size_t slot) const { return bytes_.data() + slot * kDirEntryBytes; }
  const Status& tail() const { return tail_; }
  uint32_t blockBytes() const { return blockBytes_; }
  const std::vector<uint64_t>& blockOffsets() const { return blockOffsets_; }
  const std::vector<uint32_t>& clusters() const { return clusters_; }

  // The slot a search for name meets first: the first before the end mark
  // whose visible name it is; kNone when there is none.
  size_t Lookup(const std::string& name) const;
  // An end mark stands among the slots read, so a search stops there.
  bool HasEndMark() const { return end_ < Count(); }
  // The lowest deleted or unused slot; Count() when every slot is taken.
  size_t FirstFree();

  // The len bytes at byte at of the directory now read as src.
  void Patch(size_t at, const uint8_t* src, size_t len);
  // One more cluster of unused (zeroed) slots at the end.
  void Append(uint64_t blockOffset, uint32_t cluster);

 private:
  struct KeyHash {
    size_t operator()(const FcbChars& k) const noexcept;
  };
  // The FCB name a search finds the slot by; false for a slot no search returns.
  bool KeyOf(size_t slot, FcbChars* key) const;
  void Index(size_t slot, const FcbChars& key);
  void Unindex(size_t slot, const FcbChars& key);
  void PatchSlot(size_t slot, size_t from, const uint8_t* src, size_t len);

  std::vector<uint8_t> bytes_;
  std::vector<uint64_t> blockOffsets_;
  std::vector<uint32_t> clusters_;
  uint32_t blockBytes_;
  Status tail_;
  // Each visible name's first slot, wherever the end mark stands.
  std::unordered_map<FcbChars, uint32_t, KeyHash> first_;
  size_t end_ = 0;       // the first end mark, or Count()
  size_t freeFrom_ = 0;  // no free slot lies below it
};

}  // namespace machine
