/*
 * Carries out reads and writes on a FAT file system held by a sector device. Mount checks the boot
 * sector and loads the FAT into memory; file data and directories are then reached by turning
 * cluster chains into device offsets. Grow and Cut change only the FAT in memory, so a caller must
 * follow them with FlushFat before the disk agrees. Directory searches start at LoadDir, which
 * hands out a copy of the one directory kept in cached_, while Write updates or drops that kept
 * directory so that it matches the device.
 */
#include "machine/media/fat_volume.h"

#include <algorithm>
#include <cstring>

#include "machine/media/dos_name.h"
#include "machine/text.h"

namespace machine {

namespace {

constexpr size_t kZeroBytes = 65536;

const uint8_t* Zeros() {
  static const std::vector<uint8_t> zeros(kZeroBytes, 0);
  return zeros.data();
}

// The run of contiguous clusters that starts at chain[first]: its end index.
size_t RunEnd(const std::vector<uint32_t>& chain, size_t first, uint64_t want, uint64_t head,
              uint32_t clusterBytes) {
  // The first cluster belongs to the run whatever want is. With chain {5, 6, 7, 9}, first 0, want
  // 5000 and 2048 for both head and clusterBytes, the count goes 2048, 4096, 6144 and the result
  // is 3; a larger want stops there too, since 9 does not follow 7.
  size_t end = first + 1;
  uint64_t bytes = head;
  while (bytes < want && end < chain.size() && chain[end] == chain[end - 1] + 1) {
    bytes += clusterBytes;
    ++end;
  }
  return end;
}

// The 11 name bytes of a raw entry, read as VisibleName reads them, against
// an FCB name in upper case.
bool SameFcbName(const uint8_t* raw, const FcbChars& fcb) {
  for (size_t i = 0; i < fcb.size(); ++i) {
    // E5h in the first byte marks a deleted entry, so a name that really begins with E5h is stored
    // with 05h there.
    char c = i == 0 && raw[0] == 0x05 ? char(0xE5) : char(raw[i]);
    if (AsciiUpper(c) != fcb[i]) return false;
  }
  return true;
}

}  // namespace

uint64_t DirSlots::Offset(size_t slot) const {
  // With 2048-byte blocks and 32-byte entries, slot 70 is byte 2240: block 1, 192 bytes in. The
  // slot must lie inside the directory, as the block index is not checked.
  uint64_t byte = uint64_t(slot) * kDirEntryBytes;
  return blockOffsets[size_t(byte / blockBytes)] + byte % blockBytes;
}

std::string VisibleName(const RawDirEntry& e) {
  if (e.IsEnd() || e.IsDeleted() || e.IsLongName() || e.IsLabel() || e.IsDotEntry()) return {};
  std::string fcb = e.Name11();
  for (char& c : fcb) c = AsciiUpper(c);
  std::string name = FromFcbName(fcb);
  // The name must convert back to the same 11 bytes; an entry that fails this could not be found
  // again by its name, so it gets the empty string like the entries skipped above.
  if (!IsValidDosName(name) || ToFcbName(name) != fcb) return {};
  return name;
}

FatVolume::FatVolume(std::unique_ptr<SectorDevice> device, const FatLayout& layout, FatTable fat,
                     std::string describe)
    : device_(std::move(device)),
      layout_(layout),
      fat_(std::move(fat)),
      describe_(std::move(describe)) {}

std::shared_ptr<FatVolume> FatVolume::Mount(std::unique_ptr<SectorDevice> device,
                                            const std::string& describe, std::string* error) {
  // A device smaller than a sector gives a shorter buffer, and the parser is told its real length.
  std::vector<uint8_t> boot(size_t(std::min<uint64_t>(device->Size(), 512)));
  FatLayout layout;
  std::string why;
  if (!device->Read(0, boot.data(), boot.size()).ok()) {
    why = "its boot sector cannot be read";
  } else if (ParseBootSector(boot.data(), boot.size(), &layout, &why)) {
    // Only the start of the data area has to be present; an image that ends further on passes this
    // check.
    if (device->Size() < layout.SectorOffset(layout.dataStart))
      why = "the image is truncated before its data area";
  }
  std::vector<uint8_t> fatBytes;
  if (why.empty()) {
    fatBytes.resize(size_t(layout.sectorsPerFat) * layout.bytesPerSector);
    // Only the first FAT copy is read. FlushFat later writes its changed sectors to the other
    // copies as well.
    if (!device->Read(layout.FatOffset(0), fatBytes.data(), fatBytes.size()).ok())
      why = "its FAT cannot be read";
  }
  if (!why.empty()) {
    *error = "medium " + describe + " is not a usable FAT image: " + why;
    return nullptr;
  }
  FatTable fat(std::move(fatBytes), layout.LastCluster(), layout.bytesPerSector, layout.fatBits);
  return std::shared_ptr<FatVolume>(
      new FatVolume(std::move(device), layout, std::move(fat), describe));
}

Status FatVolume::Read(uint64_t offset, uint8_t* dst, size_t len) {
  // Testing offset first keeps the subtraction from wrapping, and offset + len is never formed, so
  // a huge len cannot slip past.
  if (offset > layout_.ImageBytes() || len > layout_.ImageBytes() - offset)
    return Status::Hard(Critical::kSectorNotFound);
  return device_->Read(offset, dst, len);
}

Status FatVolume::Write(uint64_t offset, const uint8_t* src, size_t len) {
  if (offset > layout_.ImageBytes() || len > layout_.ImageBytes() - offset) {
    cached_.reset();
    return Status::Hard(Critical::kSectorNotFound);
  }
  Status st = device_->Write(offset, src, len);
  // A failed write may have changed part of its range, so the kept directory can no longer be
  // relied on and the next LoadDir reads the device.
  if (!st.ok())
    cached_.reset();
  else if (cached_)
    KeepCachedDirAsWritten(offset, src, len);
  return st;
}

// The kept directory takes the bytes written over any of its blocks, as a
// read of them would now give.
void FatVolume::KeepCachedDirAsWritten(uint64_t offset, const uint8_t* src, size_t len) {
  DirSlots& d = *cached_;
  for (size_t i = 0; i < d.blockOffsets.size(); ++i) {
    // The overlap of the write with block i. For a block at 10240 of 2048 bytes and a write of 512
    // bytes at 12000, from is 12000 and to is 12288, so 288 bytes land at byte 1760 of the block.
    uint64_t from = std::max(offset, d.blockOffsets[i]);
    uint64_t to = std::min(offset + len, d.blockOffsets[i] + d.blockBytes);
    if (from >= to) continue;
    std::memcpy(d.bytes.data() + i * size_t(d.blockBytes) + (from - d.blockOffsets[i]),
                src + (from - offset), size_t(to - from));
  }
}

Status FatVolume::FlushFat() {
  if (!fat_.Dirty()) return Status::Ok();
  const std::vector<bool>& dirty = fat_.dirtySectors();
  uint32_t bps = layout_.bytesPerSector;
  for (uint32_t copy = 0; copy < layout_.fatCount; ++copy) {
    for (size_t s = 0; s < dirty.size();) {
      if (!dirty[s]) {
        ++s;
        continue;
      }
      // Neighbouring dirty sectors go out together: with 0, 1 and 4 dirty, each FAT copy takes two
      // writes.
      size_t end = s;
      while (end < dirty.size() && dirty[end]) ++end;
      Status st =
          Write(layout_.FatOffset(copy) + s * bps, fat_.bytes().data() + s * bps, (end - s) * bps);
      if (!st.ok()) return st;
      s = end;
    }
  }
  // Cleared only after every copy is written. An error returns earlier with all the marks still
  // set, so the next flush repeats the whole set.
  fat_.ClearDirty();
  return Status::Ok();
}

Status FatVolume::ReadData(const std::vector<uint32_t>& chain, uint64_t pos, uint8_t* dst,
                           size_t len) {
  uint32_t cb = layout_.ClusterBytes();
  // With 2048-byte clusters, pos 5000 is chain index 2 with 904 bytes to skip. The skip applies to
  // the first transfer only.
  size_t index = size_t(pos / cb);
  uint64_t skip = pos % cb;
  while (len > 0) {
    // The chain ends before the file does.
    if (index >= chain.size()) return Status::Hard(Critical::kGeneralFailure);
    size_t end = RunEnd(chain, index, len, cb - skip, cb);
    size_t n = size_t(std::min<uint64_t>(len, uint64_t(end - index) * cb - skip));
    Status st = Read(layout_.ClusterOffset(chain[index]) + skip, dst, n);
    if (!st.ok()) return st;
    dst += n;
    len -= n;
    index = end;
    skip = 0;
  }
  return Status::Ok();
}

Status FatVolume::WriteData(const std::vector<uint32_t>& chain, uint64_t pos, const uint8_t* src,
                            uint64_t len) {
  uint32_t cb = layout_.ClusterBytes();
  size_t index = size_t(pos / cb);
  uint64_t skip = pos % cb;
  while (len > 0) {
    // Clusters written before the chain ran out stay written; WriteData does not lengthen a chain,
    // so the caller has to Grow it first.
    if (index >= chain.size()) return Status::Hard(Critical::kGeneralFailure);
    size_t end = RunEnd(chain, index, len, cb - skip, cb);
    uint64_t n = std::min<uint64_t>(len, uint64_t(end - index) * cb - skip);
    uint64_t at = layout_.ClusterOffset(chain[index]) + skip;
    for (uint64_t done = 0; done < n;) {
      // Zeros come from a shared buffer of 65536 bytes, so a longer stretch is split: 150000 bytes
      // in one run go out as 65536, 65536 and 18928.
      size_t piece = size_t(src ? n - done : std::min<uint64_t>(n - done, kZeroBytes));
      Status st = Write(at + done, src ? src + done : Zeros(), piece);
      if (!st.ok()) return st;
      done += piece;
    }
    if (src) src += n;
    len -= n;
    index = end;
    skip = 0;
  }
  return Status::Ok();
}

void FatVolume::Grow(std::vector<uint32_t>* chain, size_t want) {
  ForgetCachedChain();
  while (chain->size() < want) {
    uint32_t c = fat_.FirstFree();
    // A full disk is not reported here; the caller must compare the chain's size with what it
    // asked for.
    if (c == 0) return;
    // Marking the cluster as the end takes it out of the free ones before the next search and
    // keeps the chain terminated at each step. Growing {5} to three with 8 and 9 free sets 8 to
    // end, 5 to 8, 9 to end, 8 to 9.
    fat_.Set(c, fat_.EndMark());
    if (!chain->empty()) fat_.Set(chain->back(), uint16_t(c));
    chain->push_back(c);
  }
}

void FatVolume::Cut(std::vector<uint32_t>* chain, size_t keep) {
  ForgetCachedChain();
  if (keep >= chain->size()) return;
  // Cutting {5, 8, 9} to 1 frees 8 and 9 and makes 5 the end. With keep 0 the whole chain is freed
  // and no end mark is written.
  for (size_t i = keep; i < chain->size(); ++i) fat_.Set((*chain)[i], kFatFree);
  if (keep > 0) fat_.Set((*chain)[keep - 1], fat_.EndMark());
  chain->resize(keep);
}

Status FatVolume::LoadDir(DirRef dir, DirSlots* out) {
  if (cached_ && cachedDir_.cluster == dir.cluster) {
    *out = *cached_;
    return Status::Ok();
  }
  Status st = ReadDir(dir, out);
  // Only a directory read whole is kept: a broken one fails again at every look.
  if (st.ok() && out->tail.ok()) {
    cachedDir_ = dir;
    cached_ = *out;
  }
  return st;
}

Status FatVolume::ReadDir(DirRef dir, DirSlots* out) {
  *out = DirSlots();
  // The root is a fixed area outside the clusters, so it forms a single block, and a read error
  // there fails the call. A subdirectory has one block per cluster and reports damage through tail
  // instead, with an Ok status.
  if (dir.cluster == 0) {
    out->blockBytes = uint32_t(layout_.rootEntries) * kDirEntryBytes;
    out->blockOffsets.push_back(layout_.RootOffset());
    out->bytes.resize(out->blockBytes);
    return Read(layout_.RootOffset(), out->bytes.data(), out->bytes.size());
  }
  uint32_t cb = layout_.ClusterBytes();
  Chain chain = ReadChain(fat_, dir.cluster);
  out->blockBytes = cb;
  out->tail = chain.end;
  out->bytes.resize(chain.clusters.size() * size_t(cb));
  for (size_t i = 0; i < chain.clusters.size(); ++i)
    out->blockOffsets.push_back(layout_.ClusterOffset(chain.clusters[i]));
  for (size_t i = 0; i < chain.clusters.size();) {
    // The unlimited want lets a run end only where the clusters stop being contiguous.
    size_t end = RunEnd(chain.clusters, i, UINT64_MAX, cb, cb);
    Status st = Read(out->blockOffsets[i], out->bytes.data() + i * cb, (end - i) * cb);
    if (!st.ok()) {
      // Keep what was read; a search that gets this far meets the error.
      out->bytes.resize(i * size_t(cb));
      // Offsets are cut along with the bytes so that both still describe the same blocks.
      out->blockOffsets.resize(i);
      out->tail = st;
      break;
    }
    i = end;
  }
  return Status::Ok();
}

Status FatVolume::FreeSlot(DirRef dir, DirSlots* slots, size_t* slot) {
  for (size_t i = 0; i < slots->Count(); ++i) {
    RawDirEntry e = slots->Entry(i);
    if (e.IsEnd() || e.IsDeleted()) {
      *slot = i;
      return Status::Ok();
    }
  }
  // Checked after the search, so a free slot ahead of the damage can still be used.
  if (!slots->tail.ok()) return slots->tail;
  // DOS cannot grow the root; "access denied" is its answer to a full one.
  if (dir.cluster == 0) return Status::Fail(DosError::kAccessDenied);
  Chain chain = ReadChain(fat_, dir.cluster);
  if (!chain.end.ok()) return chain.end;
  size_t before = chain.clusters.size();
  Grow(&chain.clusters, before + 1);
  if (chain.clusters.size() == before) return Status::Fail(DosError::kAccessDenied);
  uint32_t cb = layout_.ClusterBytes();
  // An unused directory cluster must read as zeros: 00h marks the end.
  Status st = WriteData(chain.clusters, uint64_t(before) * cb, nullptr, cb);
  // The zeros reach the disk before the FAT links the cluster, so the directory on disk does not
  // gain a cluster of old data.
  if (st.ok()) st = FlushFat();
  if (!st.ok()) {
    Cut(&chain.clusters, before);
    return st;
  }
  *slot = slots->Count();
  // The caller's copy grows like the disk. The slot returned is the old count, the first entry of
  // the new cluster: 64 after one full 2048-byte cluster.
  slots->bytes.resize(slots->bytes.size() + cb, 0);
  slots->blockOffsets.push_back(layout_.ClusterOffset(chain.clusters.back()));
  return Status::Ok();
}

Status FatVolume::WriteSlot(DirSlots* slots, size_t slot, const RawDirEntry& e) {
  uint8_t raw[kDirEntryBytes];
  // Encoding over the present bytes preserves whatever Encode does not set.
  std::memcpy(raw, slots->Raw(slot), kDirEntryBytes);
  e.Encode(raw);
  Status st = Write(slots->Offset(slot), raw, kDirEntryBytes);
  // This is the caller's own copy, changed only once the disk has the entry; Write has already
  // seen to the kept directory.
  if (st.ok()) std::memcpy(slots->bytes.data() + slot * kDirEntryBytes, raw, kDirEntryBytes);
  return st;
}

Status FatVolume::Find(DirRef dir, const std::string& name, DirSlots* slots, size_t* slot) {
  Status st = LoadDir(dir, slots);
  if (!st.ok()) return st;
  // An entry whose visible name is this one has these FCB bytes (leading 05h
  // for E5h, any case): only those few get the full test.
  FcbChars want = ToFcbChars(name);
  for (size_t i = 0; i < slots->Count(); ++i) {
    const uint8_t* raw = slots->Raw(i);
    if (raw[0] == 0x00) return Status::Fail(DosError::kFileNotFound);
    if (!SameFcbName(raw, want)) continue;
    // VisibleName yields upper case, so name must be upper case to match. It also rejects deleted
    // entries, labels and long-name entries that pass the byte test.
    if (VisibleName(slots->Entry(i)) == name) {
      *slot = i;
      return Status::Ok();
    }
  }
  // A name missing from the readable part may lie beyond the damage, so the error is returned
  // rather than "not found".
  if (!slots->tail.ok()) return slots->tail;
  return Status::Fail(DosError::kFileNotFound);
}

Status FatVolume::ResolveDir(const DosPath& path, size_t count, DirRef* out) {
  DirRef dir;
  for (size_t i = 0; i < count && i < path.size(); ++i) {
    DirSlots slots;
    size_t slot = 0;
    Status st = Find(dir, path[i], &slots, &slot);
    if (st.error == DosError::kFileNotFound) return Status::Fail(DosError::kPathNotFound);
    if (!st.ok()) return st;
    RawDirEntry e = slots.Entry(slot);
    if (!(e.attr & kAttrDirectory)) return Status::Fail(DosError::kPathNotFound);
    // Cluster 0 stands for the root only in "..": a subdirectory has one of its own.
    if (e.cluster == 0) return Status::Hard(Critical::kGeneralFailure);
    dir.cluster = e.cluster;
  }
  *out = dir;
  return Status::Ok();
}

Status FatVolume::FindLabel(DirSlots* root, size_t* slot) {
  Status st = LoadDir(DirRef(), root);
  if (!st.ok()) return st;
  *slot = root->Count();
  for (size_t i = 0; i < root->Count(); ++i) {
    RawDirEntry e = root->Entry(i);
    if (e.IsEnd()) break;
    // A deleted entry can still carry the label attribute, so both tests are needed.
    if (!e.IsDeleted() && e.IsLabel()) {
      *slot = i;
      break;
    }
  }
  return Status::Ok();
}

Status FatVolume::WriteBootLabel(const std::string& label11) {
  if (!layout_.hasLabelField) return Status::Ok();
  uint8_t field[11];
  // Short labels are padded with spaces and longer ones cut at 11 bytes: "DOS" is stored with
  // eight spaces after it.
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, label11.data(), std::min(label11.size(), sizeof field));
  return Write(kBootLabelOffset, field, sizeof field);
}

}  // namespace machine
