#include "machine/media/fat_dir.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "machine/text.h"

namespace machine {

namespace {

bool IsFreeLead(uint8_t lead) { return lead == 0x00 || lead == 0xE5; }

}  // namespace

std::string VisibleName(const RawDirEntry& e) {
  if (e.IsEnd() || e.IsDeleted() || e.IsLongName() || e.IsLabel() || e.IsDotEntry()) return {};
  std::string fcb = e.Name11();
  for (char& c : fcb) c = AsciiUpper(c);
  std::string name = FromFcbName(fcb);
  if (!IsValidDosName(name) || ToFcbName(name) != fcb) return {};
  return name;
}

size_t FatDir::KeyHash::operator()(const FcbChars& k) const noexcept {
  return std::hash<std::string_view>()(std::string_view(k.data(), k.size()));
}

FatDir::FatDir(std::vector<uint8_t> bytes, std::vector<uint64_t> blockOffsets,
               std::vector<uint32_t> clusters, uint32_t blockBytes, Status tail)
    : bytes_(std::move(bytes)),
      blockOffsets_(std::move(blockOffsets)),
      clusters_(std::move(clusters)),
      blockBytes_(blockBytes),
      tail_(tail) {
  end_ = Count();
  first_.reserve(Count());
  for (size_t slot = Count(); slot-- > 0;) {
    if (Raw(slot)[0] == 0x00) end_ = slot;
    FcbChars key;
    // From the last slot down, so each name keeps its first.
    if (KeyOf(slot, &key)) first_[key] = uint32_t(slot);
  }
}

uint64_t FatDir::Offset(size_t slot) const {
  uint64_t byte = uint64_t(slot) * kDirEntryBytes;
  return blockOffsets_[size_t(byte / blockBytes_)] + byte % blockBytes_;
}

bool FatDir::KeyOf(size_t slot, FcbChars* key) const {
  std::string name = VisibleName(Entry(slot));
  if (name.empty()) return false;
  *key = ToFcbChars(name);
  return true;
}

size_t FatDir::Lookup(const std::string& name) const {
  auto it = first_.find(ToFcbChars(name));
  if (it == first_.end() || it->second >= end_) return kNone;
  // Every slot of that FCB name lists under one name, which may still not be
  // this one ("LAST." finds the slots of "LAST").
  return VisibleName(Entry(it->second)) == name ? it->second : kNone;
}

size_t FatDir::FirstFree() {
  while (freeFrom_ < Count() && !IsFreeLead(Raw(freeFrom_)[0])) ++freeFrom_;
  return freeFrom_;
}

void FatDir::Index(size_t slot, const FcbChars& key) {
  auto [it, added] = first_.try_emplace(key, uint32_t(slot));
  if (!added && it->second > slot) it->second = uint32_t(slot);
}

// The slot no longer holds key: the name's first slot moves to the next that
// holds it, if any.
void FatDir::Unindex(size_t slot, const FcbChars& key) {
  auto it = first_.find(key);
  if (it == first_.end() || it->second != slot) return;
  for (size_t next = slot + 1; next < Count(); ++next) {
    FcbChars other;
    if (KeyOf(next, &other) && other == key) {
      it->second = uint32_t(next);
      return;
    }
  }
  first_.erase(it);
}

void FatDir::PatchSlot(size_t slot, size_t from, const uint8_t* src, size_t len) {
  uint8_t* raw = bytes_.data() + slot * kDirEntryBytes;
  if (std::memcmp(raw + from, src, len) == 0) return;
  FcbChars before, after;
  bool had = KeyOf(slot, &before);
  std::memcpy(raw + from, src, len);
  bool has = KeyOf(slot, &after);
  if (had && (!has || after != before)) Unindex(slot, before);
  if (has && (!had || after != before)) Index(slot, after);
  if (raw[0] == 0x00 && slot < end_) {
    end_ = slot;
  } else if (raw[0] != 0x00 && slot == end_) {
    while (end_ < Count() && Raw(end_)[0] != 0x00) ++end_;
  }
  if (IsFreeLead(raw[0])) freeFrom_ = std::min(freeFrom_, slot);
}

void FatDir::Patch(size_t at, const uint8_t* src, size_t len) {
  while (len > 0) {
    size_t slot = at / kDirEntryBytes, from = at % kDirEntryBytes;
    size_t n = std::min(len, kDirEntryBytes - from);
    PatchSlot(slot, from, src, n);
    at += n;
    src += n;
    len -= n;
  }
}

// The new slots are all end marks: the first end mark and the lowest free
// slot, both at most the old count, stay where they are.
void FatDir::Append(uint64_t blockOffset, uint32_t cluster) {
  bytes_.resize(bytes_.size() + blockBytes_, 0);
  blockOffsets_.push_back(blockOffset);
  clusters_.push_back(cluster);
}

}  // namespace machine
