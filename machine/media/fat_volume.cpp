#include "machine/media/fat_volume.h"

#include <algorithm>
#include <cstring>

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
  size_t end = first + 1;
  uint64_t bytes = head;
  while (bytes < want && end < chain.size() && chain[end] == chain[end - 1] + 1) {
    bytes += clusterBytes;
    ++end;
  }
  return end;
}

}  // namespace

FatVolume::FatVolume(std::unique_ptr<SectorDevice> device, const FatLayout& layout, FatTable fat,
                     std::string describe)
    : device_(std::move(device)),
      layout_(layout),
      fat_(std::move(fat)),
      describe_(std::move(describe)) {}

std::shared_ptr<FatVolume> FatVolume::Mount(std::unique_ptr<SectorDevice> device,
                                            const std::string& describe, std::string* error) {
  std::vector<uint8_t> boot(size_t(std::min<uint64_t>(device->Size(), 512)));
  FatLayout layout;
  std::string why;
  if (!device->Read(0, boot.data(), boot.size()).ok()) {
    why = "its boot sector cannot be read";
  } else if (ParseBootSector(boot.data(), boot.size(), &layout, &why)) {
    if (device->Size() < layout.SectorOffset(layout.dataStart))
      why = "the image is truncated before its data area";
  }
  std::vector<uint8_t> fatBytes;
  if (why.empty()) {
    fatBytes.resize(size_t(layout.sectorsPerFat) * layout.bytesPerSector);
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
  if (offset > layout_.ImageBytes() || len > layout_.ImageBytes() - offset)
    return Status::Hard(Critical::kSectorNotFound);
  return device_->Read(offset, dst, len);
}

Status FatVolume::Write(uint64_t offset, const uint8_t* src, size_t len) {
  if (offset > layout_.ImageBytes() || len > layout_.ImageBytes() - offset)
    return Status::Hard(Critical::kSectorNotFound);
  Status st = device_->Write(offset, src, len);
  if (st.ok()) {
    ForKeptBytes(offset, len, [&](uint32_t, FatDir& dir, size_t at, size_t from, size_t n) {
      dir.Patch(at, src + from, n);
    });
    return st;
  }
  // What a failed write left of those directories on the disk is unknown:
  // they are read again.
  std::vector<uint32_t> stale;
  ForKeptBytes(offset, len, [&](uint32_t cluster, FatDir&, size_t, size_t, size_t) {
    stale.push_back(cluster);
  });
  for (uint32_t cluster : stale) Forget(cluster);
  return st;
}

template <class Fn>
void FatVolume::ForKeptBytes(uint64_t offset, size_t len, const Fn& fn) {
  if (kept_.empty()) return;
  uint64_t end = offset + len;
  auto overlap = [&](uint32_t cluster, FatDir& dir, uint64_t blockStart, size_t blockByte,
                     uint64_t blockLen) {
    uint64_t from = std::max(offset, blockStart), to = std::min(end, blockStart + blockLen);
    if (from < to)
      fn(cluster, dir, blockByte + size_t(from - blockStart), size_t(from - offset),
         size_t(to - from));
  };
  auto root = kept_.find(0);
  if (root != kept_.end())
    overlap(0, *root->second, layout_.RootOffset(), 0, root->second->Count() * kDirEntryBytes);
  uint32_t cb = layout_.ClusterBytes();
  auto it = keptClusters_.lower_bound(offset >= cb ? offset - cb + 1 : 0);
  for (; it != keptClusters_.end() && it->first < end; ++it) {
    FatDir& dir = *kept_.at(it->second.dir);
    overlap(it->second.dir, dir, it->first, it->second.index * cb, cb);
  }
}

void FatVolume::Keep(uint32_t cluster, const std::shared_ptr<FatDir>& dir) {
  kept_[cluster] = dir;
  for (size_t i = 0; i < dir->clusters().size(); ++i)
    keptClusters_.emplace(dir->blockOffsets()[i], KeptCluster{cluster, i});
}

void FatVolume::Forget(uint32_t cluster) {
  auto kept = kept_.find(cluster);
  if (kept == kept_.end()) return;
  for (uint64_t offset : kept->second->blockOffsets()) {
    auto [from, to] = keptClusters_.equal_range(offset);
    while (from != to) from = from->second.dir == cluster ? keptClusters_.erase(from) : ++from;
  }
  kept_.erase(kept);
}

void FatVolume::SetFat(uint32_t cluster, uint16_t value, const FatDir* grown) {
  if (!keptClusters_.empty() && cluster >= 2 && cluster <= layout_.LastCluster()) {
    std::vector<uint32_t> stale;
    auto [from, to] = keptClusters_.equal_range(layout_.ClusterOffset(cluster));
    for (auto it = from; it != to; ++it)
      if (kept_.at(it->second.dir).get() != grown) stale.push_back(it->second.dir);
    for (uint32_t dir : stale) Forget(dir);
  }
  fat_.Set(cluster, value);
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
      size_t end = s;
      while (end < dirty.size() && dirty[end]) ++end;
      Status st =
          Write(layout_.FatOffset(copy) + s * bps, fat_.bytes().data() + s * bps, (end - s) * bps);
      if (!st.ok()) return st;
      s = end;
    }
  }
  fat_.ClearDirty();
  return Status::Ok();
}

Status FatVolume::ReadData(const std::vector<uint32_t>& chain, uint64_t pos, uint8_t* dst,
                           size_t len) {
  uint32_t cb = layout_.ClusterBytes();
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
    if (index >= chain.size()) return Status::Hard(Critical::kGeneralFailure);
    size_t end = RunEnd(chain, index, len, cb - skip, cb);
    uint64_t n = std::min<uint64_t>(len, uint64_t(end - index) * cb - skip);
    uint64_t at = layout_.ClusterOffset(chain[index]) + skip;
    for (uint64_t done = 0; done < n;) {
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

void FatVolume::Grow(std::vector<uint32_t>* chain, size_t want) { GrowChain(chain, want, nullptr); }

void FatVolume::GrowChain(std::vector<uint32_t>* chain, size_t want, const FatDir* grown) {
  while (chain->size() < want) {
    uint32_t c = fat_.FirstFree();
    if (c == 0) return;
    SetFat(c, fat_.EndMark(), grown);
    if (!chain->empty()) SetFat(chain->back(), uint16_t(c), grown);
    chain->push_back(c);
  }
}

void FatVolume::Cut(std::vector<uint32_t>* chain, size_t keep) {
  if (keep >= chain->size()) return;
  for (size_t i = keep; i < chain->size(); ++i) SetFat((*chain)[i], kFatFree, nullptr);
  if (keep > 0) SetFat((*chain)[keep - 1], fat_.EndMark(), nullptr);
  chain->resize(keep);
}

Status FatVolume::LoadDir(DirRef ref, std::shared_ptr<FatDir>* out) {
  auto kept = kept_.find(ref.cluster);
  if (kept != kept_.end()) {
    *out = kept->second;
    return Status::Ok();
  }
  Status st = ReadDir(ref, out);
  if (st.ok() && (*out)->tail().ok()) Keep(ref.cluster, *out);
  return st;
}

Status FatVolume::ReadDir(DirRef ref, std::shared_ptr<FatDir>* out) {
  if (ref.cluster == 0) {
    uint32_t rootBytes = uint32_t(layout_.rootEntries) * kDirEntryBytes;
    std::vector<uint8_t> bytes(rootBytes);
    Status st = Read(layout_.RootOffset(), bytes.data(), bytes.size());
    *out = std::make_shared<FatDir>(std::move(bytes), std::vector<uint64_t>{layout_.RootOffset()},
                                    std::vector<uint32_t>{}, rootBytes, Status::Ok());
    return st;
  }
  uint32_t cb = layout_.ClusterBytes();
  Chain chain = ReadChain(fat_, ref.cluster);
  Status tail = chain.end;
  std::vector<uint64_t> offsets;
  for (uint32_t c : chain.clusters) offsets.push_back(layout_.ClusterOffset(c));
  std::vector<uint8_t> bytes(chain.clusters.size() * size_t(cb));
  for (size_t i = 0; i < chain.clusters.size();) {
    size_t end = RunEnd(chain.clusters, i, UINT64_MAX, cb, cb);
    Status st = Read(offsets[i], bytes.data() + i * cb, (end - i) * cb);
    if (!st.ok()) {
      // Keep what was read; a search that gets this far meets the error.
      bytes.resize(i * size_t(cb));
      offsets.resize(i);
      chain.clusters.resize(i);
      tail = st;
      break;
    }
    i = end;
  }
  *out = std::make_shared<FatDir>(std::move(bytes), std::move(offsets), std::move(chain.clusters),
                                  cb, tail);
  return Status::Ok();
}

Status FatVolume::FreeSlot(DirRef ref, FatDir* dir, size_t* slot) {
  *slot = dir->FirstFree();
  if (*slot < dir->Count()) return Status::Ok();
  if (!dir->tail().ok()) return dir->tail();
  // DOS cannot grow the root; "access denied" is its answer to a full one.
  if (ref.cluster == 0) return Status::Fail(DosError::kAccessDenied);
  Chain chain = ReadChain(fat_, ref.cluster);
  if (!chain.end.ok()) return chain.end;
  size_t before = chain.clusters.size();
  GrowChain(&chain.clusters, before + 1, dir);
  if (chain.clusters.size() == before) return Status::Fail(DosError::kAccessDenied);
  uint32_t cb = layout_.ClusterBytes();
  // An unused directory cluster must read as zeros: 00h marks the end.
  Status st = WriteData(chain.clusters, uint64_t(before) * cb, nullptr, cb);
  if (st.ok()) st = FlushFat();
  if (!st.ok()) {
    Cut(&chain.clusters, before);
    return st;
  }
  uint32_t added = chain.clusters.back();
  dir->Append(layout_.ClusterOffset(added), added);
  auto kept = kept_.find(ref.cluster);
  if (kept != kept_.end() && kept->second.get() == dir)
    keptClusters_.emplace(layout_.ClusterOffset(added),
                          KeptCluster{ref.cluster, dir->clusters().size() - 1});
  *slot = dir->FirstFree();
  return Status::Ok();
}

Status FatVolume::WriteSlot(FatDir* dir, size_t slot, const RawDirEntry& e, bool fresh) {
  uint8_t raw[kDirEntryBytes] = {};
  if (!fresh) std::memcpy(raw, dir->Raw(slot), kDirEntryBytes);
  e.Encode(raw);
  Status st = Write(dir->Offset(slot), raw, kDirEntryBytes);
  // A kept directory has the bytes already; one read for this call only takes them here.
  if (st.ok()) dir->Patch(slot * kDirEntryBytes, raw, kDirEntryBytes);
  return st;
}

Status FatVolume::Find(DirRef ref, const std::string& name, std::shared_ptr<FatDir>* dir,
                       size_t* slot) {
  Status st = LoadDir(ref, dir);
  if (!st.ok()) return st;
  *slot = (*dir)->Lookup(name);
  if (*slot != FatDir::kNone) return Status::Ok();
  // A search that finds no end mark runs into the damage past the sound part.
  if (!(*dir)->HasEndMark() && !(*dir)->tail().ok()) return (*dir)->tail();
  return Status::Fail(DosError::kFileNotFound);
}

Status FatVolume::ResolveDir(const DosPath& path, size_t count, DirRef* out) {
  DirRef ref;
  for (size_t i = 0; i < count && i < path.size(); ++i) {
    std::shared_ptr<FatDir> dir;
    size_t slot = 0;
    Status st = Find(ref, path[i], &dir, &slot);
    if (st.error == DosError::kFileNotFound) return Status::Fail(DosError::kPathNotFound);
    if (!st.ok()) return st;
    RawDirEntry e = dir->Entry(slot);
    if (!(e.attr & kAttrDirectory)) return Status::Fail(DosError::kPathNotFound);
    // Cluster 0 stands for the root only in "..": a subdirectory has one of its own.
    if (e.cluster == 0) return Status::Hard(Critical::kGeneralFailure);
    ref.cluster = e.cluster;
  }
  *out = ref;
  return Status::Ok();
}

Status FatVolume::FindLabel(std::shared_ptr<FatDir>* root, size_t* slot) {
  Status st = LoadDir(DirRef(), root);
  if (!st.ok()) return st;
  const FatDir& dir = **root;
  *slot = dir.Count();
  for (size_t i = 0; i < dir.Count(); ++i) {
    RawDirEntry e = dir.Entry(i);
    if (e.IsEnd()) break;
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
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, label11.data(), std::min(label11.size(), sizeof field));
  return Write(kBootLabelOffset, field, sizeof field);
}

}  // namespace machine
