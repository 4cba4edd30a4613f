/*
 * Holds a FAT of 12- or 16-bit entries in memory, follows cluster chains through it and converts
 * 32-byte directory entries between bytes and fields. FatTable::Set changes an entry and in the
 * same call updates the free count, the free hint, the dirty sectors and the change counter, which
 * the other methods rely on. ReadChain reads through Get and returns the part of a chain it could
 * follow, with a status for how the walk ended.
 */
#include "machine/media/fat_entries.h"

#include <algorithm>
#include <cstring>

#include "machine/clock.h"
#include "machine/little_endian.h"

namespace machine {

FatTable::FatTable(std::vector<uint8_t> bytes, uint32_t lastCluster, uint32_t sectorBytes,
                   unsigned bits)
    : bytes_(std::move(bytes)),
      dirty_((bytes_.size() + sectorBytes - 1) / sectorBytes, false),
      lastCluster_(lastCluster),
      sectorBytes_(sectorBytes),
      bits_(bits == 16 ? 16 : 12) {
  for (uint32_t c = 2; c <= lastCluster_; ++c) freeCount_ += Get(c) == kFatFree;
}

void FatTable::Set(uint32_t c, uint16_t value) {
  if (c < 2 || !InTable(c)) return;
  uint16_t old = Get(c);
  size_t off;
  if (bits_ == 16) {
    off = size_t(c) * 2;
    Put16(bytes_.data() + off, value);
  } else {
    off = size_t(c) + c / 2;
    value &= 0xFFF;
    // Neighbours share a byte: cluster 2 has byte 3 and the low half of byte 4, cluster 3 the high
    // half of byte 4 and byte 5. Both branches therefore keep the half they do not own.
    if (c & 1) {
      bytes_[off] = uint8_t((bytes_[off] & 0x0F) | (value << 4));
      bytes_[off + 1] = uint8_t(value >> 4);
    } else {
      bytes_[off] = uint8_t(value);
      bytes_[off + 1] = uint8_t((bytes_[off + 1] & 0xF0) | (value >> 8));
    }
  }
  MarkDirty(off);
  MarkDirty(off + 1);
  ++changes_;
  freeCount_ += (value == kFatFree) - (old == kFatFree);
  // The hint moves down when a lower cluster is freed. Taking a cluster leaves it alone, since
  // FirstFree scans upwards from it.
  if (value == kFatFree && c < freeHint_) freeHint_ = c;
}

void FatTable::MarkDirty(size_t byte) {
  size_t s = byte / sectorBytes_;
  if (!dirty_[s]) {
    dirty_[s] = true;
    ++dirtyCount_;
  }
}

void FatTable::ClearDirty() {
  std::fill(dirty_.begin(), dirty_.end(), false);
  dirtyCount_ = 0;
}

uint32_t FatTable::FirstFree() {
  if (freeCount_ == 0) return 0;
  for (uint32_t c = std::max<uint32_t>(freeHint_, 2); c <= lastCluster_; ++c) {
    if (Get(c) == kFatFree) {
      freeHint_ = c;
      return c;
    }
  }
  freeHint_ = lastCluster_ + 1;
  return 0;
}

namespace {

// The clusters up to the first that comes round again.
std::vector<uint32_t> UpToRepeat(const std::vector<uint32_t>& clusters, uint32_t lastCluster) {
  std::vector<bool> seen(size_t(lastCluster) + 1, false);
  std::vector<uint32_t> out;
  for (uint32_t c : clusters) {
    // ReadChain has checked the range of these numbers, so they index seen directly.
    if (seen[c]) break;
    seen[c] = true;
    out.push_back(c);
  }
  return out;
}

}  // namespace

Chain ReadChain(const FatTable& fat, uint32_t start) {
  Chain chain;
  if (start == 0) return chain;
  uint32_t c = start;
  for (;;) {
    if (c < 2 || c > fat.LastCluster()) {
      chain.end = Status::Hard(Critical::kSectorNotFound);
      return chain;
    }
    // More steps than clusters: the chain has come back on itself.
    if (chain.clusters.size() >= fat.LastCluster() - 1) {
      // With clusters 2 to 5 the limit is 4. A chain 2, 3, 2 gathers 2, 3, 2, 3 and is cut back to
      // 2, 3, while a sound chain of 4 has already returned at its end mark.
      chain.clusters = UpToRepeat(chain.clusters, fat.LastCluster());
      chain.end = Status::Hard(Critical::kGeneralFailure);
      return chain;
    }
    chain.clusters.push_back(c);
    uint16_t next = fat.Get(c);
    if (fat.IsEnd(next)) return chain;
    if (next == kFatFree || next == fat.Bad()) {
      chain.end = Status::Hard(Critical::kGeneralFailure);
      return chain;
    }
    c = next;
  }
}

RawDirEntry RawDirEntry::Decode(const uint8_t* p) {
  RawDirEntry e;
  std::memcpy(e.name, p, 11);
  e.attr = p[11];
  e.time = Le16(p + 22);
  e.date = Le16(p + 24);
  e.cluster = Le16(p + 26);
  e.size = Le32(p + 28);
  return e;
}

void RawDirEntry::Encode(uint8_t* p) const {
  std::memcpy(p, name, 11);
  p[11] = attr;
  Put16(p + 22, time);
  Put16(p + 24, date);
  Put16(p + 26, cluster);
  Put32(p + 28, size);
}

std::string RawDirEntry::Name11() const {
  std::string s(reinterpret_cast<const char*>(name), 11);
  if (name[0] == 0x05) s[0] = char(0xE5);
  return s;
}

void RawDirEntry::SetName11(const std::string& fcb11) {
  // A short name is padded with spaces and a long one is cut at 11 bytes.
  std::memset(name, ' ', 11);
  std::memcpy(name, fcb11.data(), std::min<size_t>(fcb11.size(), 11));
  // E5h in the first place would read as a deleted entry.
  if (name[0] == 0xE5) name[0] = 0x05;
}

void NowDosStamp(const MachineClock& clock, uint16_t* date, uint16_t* time) {
  PackDosStamp(clock.Now(), date, time);
}

}  // namespace machine
