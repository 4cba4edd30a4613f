/*
 * Presents a mounted FAT volume through the Medium interface: paths are resolved to a directory
 * and a slot, and files are read and written through their cluster chains. FatMedium and the
 * FatFile objects it hands out share one FatVolume, which gives them the FAT, the directories and
 * the clock. An open file works on its own copy of its directory entry and writes that back at a
 * fixed device offset. Operations that change the disk test write protection first, and they order
 * their writes so that an entry on the disk does not come to name clusters already given up.
 */
#include "machine/media/fat_medium.h"

#include <algorithm>
#include <cstring>

#include "machine/media/dos_name.h"
#include "machine/media/fat_volume.h"
#include "machine/media/media_run.h"

namespace machine {

namespace {

// The attributes a caller may give a file. Masking with it drops the directory and volume bits, so
// Create cannot make a directory or a label.
constexpr uint8_t kFileAttrs = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
// The most the 32-bit size field of an entry can hold.
constexpr uint32_t kMaxFileBytes = 0xFFFFFFFF;

DirEntry ToDirEntry(const RawDirEntry& e) {
  DirEntry d;
  d.name = VisibleName(e);
  d.attr = e.attr;
  d.size = (e.attr & kAttrDirectory) ? 0 : e.size;
  d.date = e.date;
  d.time = e.time;
  return d;
}

std::string Pad11(const std::string& text) {
  std::string s = text.substr(0, 11);
  s.resize(11, ' ');
  return s;
}

RawDirEntry NewEntry(const MachineClock& clock, const std::string& fcb11, uint8_t attr,
                     uint16_t cluster) {
  RawDirEntry e;
  e.SetName11(fcb11);
  e.attr = attr;
  e.cluster = cluster;
  NowDosStamp(clock, &e.date, &e.time);
  return e;
}

// An open file. raw_ keeps all 32 bytes of the entry so that those Encode leaves alone survive a
// rewrite, while changes are made in entry_ first. The shared pointer keeps the volume alive as
// long as the file is open.
class FatFile : public MediumFile {
 public:
  // dir is needed only during construction: the slot's device offset and bytes are copied.
  FatFile(std::shared_ptr<FatVolume> volume, const FatDir& dir, size_t slot, bool forWrite)
      : volume_(std::move(volume)), offset_(dir.Offset(slot)), forWrite_(forWrite) {
    std::memcpy(raw_, dir.Raw(slot), kDirEntryBytes);
    entry_ = RawDirEntry::Decode(raw_);
  }

  Status Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) override {
    *got = 0;
    if (pos >= entry_.size) return Status::Ok();
    // The test above keeps the subtraction from wrapping.
    uint32_t n = std::min(len, entry_.size - pos);
    const Chain& chain = CurrentChain();
    // The clusters needed are counted from the start of the file: with 512-byte clusters, 100
    // bytes at 1000 need (1100 + 511) / 512 = 3.
    uint32_t cb = volume_->layout().ClusterBytes();
    // A chain that breaks before the bytes wanted reports its damage.
    if ((uint64_t(pos) + n + cb - 1) / cb > chain.clusters.size() && !chain.end.ok())
      return chain.end;
    Status st = volume_->ReadData(chain.clusters, pos, dst, n);
    if (st.ok()) *got = n;
    return st;
  }

  Status Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) override {
    *put = 0;
    if (!forWrite_) return Status::Fail(DosError::kAccessDenied);
    if (volume_->WriteProtected()) return Status::Hard(Critical::kWriteProtected);
    // A write of no bytes sets the file's size to pos, as in DOS: it cuts a longer file, leaves an
    // equal one and lets a shorter one grow through the code below.
    if (len == 0 && pos < entry_.size) return Truncate(pos);
    if (len == 0 && pos == entry_.size) return Status::Ok();
    uint32_t cb = volume_->layout().ClusterBytes();
    // Added in 64 bits, so a write near 4 GB is cut at the limit and does not wrap to a small end.
    uint64_t end = std::min<uint64_t>(uint64_t(pos) + len, kMaxFileBytes);
    // A copy, because Grow and Cut change the list while chain_ has to match the FAT it was read
    // from. A damaged chain is not extended.
    Chain chain = CurrentChain();
    if (!chain.end.ok()) return chain.end;
    size_t before = chain.clusters.size();
    volume_->Grow(&chain.clusters, size_t((end + cb - 1) / cb));
    // A full disk takes what fits, as DOS does.
    uint64_t stored = std::min<uint64_t>(end, uint64_t(chain.clusters.size()) * cb);
    // No byte fits: with two clusters of 512 on a full disk and pos 1024, stored is 1024. The
    // clusters gained are given back, and the caller sees success with 0 bytes put, which is how
    // DOS reports a full disk.
    if (len > 0 && stored <= pos) {
      volume_->Cut(&chain.clusters, before);
      return Status::Ok();
    }
    // Data first, then the FAT, then the entry: a crash in between leaves
    // at worst lost clusters or a chain longer than the file.
    uint64_t gapEnd = std::min<uint64_t>(pos, stored);
    Status st = Status::Ok();
    // A write past the end first covers the bytes between the old size and pos: size 100 and pos
    // 300 give 200 bytes from 100. On a full disk gapEnd stops at what the chain holds.
    if (entry_.size < gapEnd)
      st = volume_->WriteData(chain.clusters, entry_.size, nullptr, gapEnd - entry_.size);
    if (st.ok() && len > 0) st = volume_->WriteData(chain.clusters, pos, src, stored - pos);
    // The chain goes back to its old length, and the entry has not been touched, so the file keeps
    // its old size.
    if (!st.ok()) {
      volume_->Cut(&chain.clusters, before);
      return st;
    }
    st = volume_->FlushFat();
    if (!st.ok()) return st;
    // An empty file owns no cluster; its first one must be put in the entry, or the data could not
    // be found again.
    if (entry_.cluster == 0 && !chain.clusters.empty())
      entry_.cluster = uint16_t(chain.clusters.front());
    // A write inside the file must not shorten it.
    entry_.size = std::max<uint32_t>(entry_.size, uint32_t(stored));
    written_ = true;
    st = WriteEntry();
    if (st.ok() && len > 0) *put = uint32_t(stored - pos);
    return st;
  }

  uint32_t Size() override { return entry_.size; }

  Status GetTime(uint16_t* date, uint16_t* time) override {
    *date = timeSet_ ? setDate_ : entry_.date;
    *time = timeSet_ ? setTime_ : entry_.time;
    return Status::Ok();
  }

  // The stamp is only remembered here; the next WriteEntry, at the latest the one in Close, puts
  // it on the disk.
  Status SetTime(uint16_t date, uint16_t time) override {
    timeSet_ = true;
    setDate_ = date;
    setTime_ = time;
    return Status::Ok();
  }

  // DOS stamps a written file, or gives it the date set, when it closes it.
  Status Close() override {
    // A file neither written nor stamped needs no disk access, so it closes without error on a
    // protected disk. closed_ is set only after success, so a failed Close can be tried again.
    if (closed_ || (!written_ && !timeSet_)) return Status::Ok();
    if (volume_->WriteProtected()) return Status::Hard(Critical::kWriteProtected);
    Status st = WriteEntry();
    if (st.ok()) closed_ = true;
    return st;
  }

 private:
  // The file's chain as the FAT now has it, walked again only after the FAT
  // or the file's first cluster changed: a file read piece by piece walks it once.
  const Chain& CurrentChain() {
    const FatTable& fat = volume_->fat();
    // Changes() counts entries set anywhere in the FAT, so growing another file also brings a new
    // walk. The start is compared too, since Truncate and Write can change it. The reference
    // returned is to chain_, which the next walk overwrites.
    if (!chainKnown_ || chainChanges_ != fat.Changes() || chainStart_ != entry_.cluster) {
      chain_ = ReadChain(fat, entry_.cluster);
      chainChanges_ = fat.Changes();
      chainStart_ = entry_.cluster;
      chainKnown_ = true;
    }
    return chain_;
  }

  // The entry first, then the FAT: a crash leaves lost clusters, never a
  // file that owns free ones.
  Status Truncate(uint32_t pos) {
    uint32_t cb = volume_->layout().ClusterBytes();
    // Rounded up to whole clusters: with 512 bytes each, a size of 512 keeps 1, 513 keeps 2 and 0
    // keeps none.
    size_t keep = size_t((uint64_t(pos) + cb - 1) / cb);
    // The chain has to be read before entry_.cluster may be cleared, or its start would be lost
    // and nothing could be freed.
    Chain chain = ReadChain(volume_->fat(), entry_.cluster);
    entry_.size = pos;
    if (keep == 0) entry_.cluster = 0;
    written_ = true;
    Status st = WriteEntry();
    if (!st.ok()) return st;
    volume_->Cut(&chain.clusters, keep);
    return volume_->FlushFat();
  }

  Status WriteEntry() {
    entry_.attr |= kAttrArchive;
    // A stamp set by the caller wins over the clock for the rest of the file's life, also when
    // more data is written after SetTime.
    if (timeSet_) {
      entry_.date = setDate_;
      entry_.time = setTime_;
    } else {
      NowDosStamp(volume_->clock(), &entry_.date, &entry_.time);
    }
    entry_.Encode(raw_);
    return volume_->Write(offset_, raw_, kDirEntryBytes);
  }

  std::shared_ptr<FatVolume> volume_;
  uint64_t offset_;
  uint8_t raw_[kDirEntryBytes];
  RawDirEntry entry_;
  bool forWrite_;
  bool written_ = false;
  bool timeSet_ = false;
  bool closed_ = false;
  uint16_t setDate_ = 0;
  uint16_t setTime_ = 0;
  Chain chain_;
  uint64_t chainChanges_ = 0;
  uint16_t chainStart_ = 0;
  bool chainKnown_ = false;
};

class FatMedium : public Medium {
 public:
  FatMedium(std::shared_ptr<FatVolume> volume, bool fixedDisk)
      : volume_(std::move(volume)), fixedDisk_(fixedDisk) {}

  std::string Describe() const override { return volume_->describe(); }
  void JoinRun(const std::shared_ptr<MediaRun>& run) override {
    // This pointer shares ownership of the whole run but points at its clock, so the run stays
    // alive as long as the volume holds the clock.
    volume_->SetClock(std::shared_ptr<const MachineClock>(run, &run->clock));
  }
  bool WriteProtected() const override { return volume_->WriteProtected(); }

  Status Geometry(DiskGeometry* out) override {
    const FatLayout& l = volume_->layout();
    // A fixed disk reports F8h whatever its boot sector says.
    out->mediaDescriptor = fixedDisk_ ? 0xF8 : l.mediaDescriptor;
    out->bytesPerSector = l.bytesPerSector;
    out->sectorsPerCluster = l.sectorsPerCluster;
    out->totalClusters = l.clusterCount;
    out->freeClusters = volume_->fat().FreeCount();
    return Status::Ok();
  }

  Status List(const DosPath& dir, std::vector<DirEntry>* out) override {
    out->clear();
    DirRef ref;
    Status st = volume_->ResolveDir(dir, dir.size(), &ref);
    std::shared_ptr<FatDir> entries;
    if (st.ok()) st = volume_->LoadDir(ref, &entries);
    if (!st.ok()) return st;
    for (size_t i = 0; i < entries->Count(); ++i) {
      RawDirEntry e = entries->Entry(i);
      // The end mark ends the listing with success, even when the directory's chain is broken
      // further on. Without one the listing ends with tail, and the entries found so far stay in
      // out.
      if (e.IsEnd()) return Status::Ok();
      if (!VisibleName(e).empty()) out->push_back(ToDirEntry(e));
    }
    return entries->tail();
  }

  Status Stat(const DosPath& path, DirEntry* out) override {
    // The root has no entry of its own, so one with just the directory attribute is made up.
    if (path.empty()) {
      *out = DirEntry();
      out->attr = kAttrDirectory;
      return Status::Ok();
    }
    std::shared_ptr<FatDir> dir;
    size_t slot = 0;
    Status st = Lookup(path, &dir, &slot);
    if (st.ok()) *out = ToDirEntry(dir->Entry(slot));
    return st;
  }

  Status Open(const DosPath& path, bool forWrite, std::unique_ptr<MediumFile>* out) override {
    if (path.empty()) return Status::Fail(DosError::kAccessDenied);
    std::shared_ptr<FatDir> dir;
    size_t slot = 0;
    Status st = Lookup(path, &dir, &slot);
    if (!st.ok()) return st;
    RawDirEntry e = dir->Entry(slot);
    if (e.attr & kAttrDirectory) return Status::Fail(DosError::kAccessDenied);
    if (forWrite && (e.attr & kAttrReadOnly)) return Status::Fail(DosError::kAccessDenied);
    *out = std::make_unique<FatFile>(volume_, *dir, slot, forWrite);
    return Status::Ok();
  }

  // An existing file is emptied in its own slot and keeps its name; otherwise a new entry without
  // clusters is written. Both ways end with a file open for writing.
  Status Create(const DosPath& path, uint8_t attr, std::unique_ptr<MediumFile>* out) override {
    if (path.empty()) return Status::Fail(DosError::kAccessDenied);
    DirRef parent;
    std::shared_ptr<FatDir> dir;
    size_t slot = 0;
    Status st = volume_->ResolveDir(path, path.size() - 1, &parent);
    if (st.ok()) st = volume_->Find(parent, path.back(), &dir, &slot);
    if (st.ok()) {
      RawDirEntry e = dir->Entry(slot);
      if (e.attr & (kAttrDirectory | kAttrReadOnly)) return Status::Fail(DosError::kAccessDenied);
      if (WriteProtected()) return Status::Hard(Critical::kWriteProtected);
      // Read while the entry still names the chain. The emptied entry is written first and the
      // clusters are freed after it, so a break in between costs lost clusters but leaves no entry
      // naming free ones.
      Chain chain = ReadChain(volume_->fat(), e.cluster);
      e.attr = uint8_t((attr & kFileAttrs) | kAttrArchive);
      e.cluster = 0;
      e.size = 0;
      NowDosStamp(volume_->clock(), &e.date, &e.time);
      st = volume_->WriteSlot(dir.get(), slot, e);
      if (!st.ok()) return st;
      volume_->Cut(&chain.clusters, 0);
      st = volume_->FlushFat();
    } else if (st.error == DosError::kFileNotFound) {
      if (WriteProtected()) return Status::Hard(Critical::kWriteProtected);
      // Find must have set dir even though it did not find the name, since the directory it loaded
      // is used here.
      st = volume_->FreeSlot(parent, dir.get(), &slot);
      if (!st.ok()) return st;
      uint8_t fileAttr = uint8_t((attr & kFileAttrs) | kAttrArchive);
      st = volume_->WriteSlot(
          dir.get(), slot, NewEntry(volume_->clock(), ToFcbName(path.back()), fileAttr, 0), true);
    }
    if (!st.ok()) return st;
    *out = std::make_unique<FatFile>(volume_, *dir, slot, true);
    return Status::Ok();
  }

  Status MakeDir(const DosPath& path) override {
    if (path.empty()) return Status::Fail(DosError::kAccessDenied);
    DirRef parent;
    std::shared_ptr<FatDir> dir;
    size_t slot = 0;
    Status st = volume_->ResolveDir(path, path.size() - 1, &parent);
    if (st.ok()) st = volume_->Find(parent, path.back(), &dir, &slot);
    if (st.ok()) return Status::Fail(DosError::kAccessDenied);
    // Going on is right only when the name is known to be missing; a disk error must not lead to a
    // second entry of the same name.
    if (st.error != DosError::kFileNotFound) return st;
    if (WriteProtected()) return Status::Hard(Critical::kWriteProtected);
    // The slot is found before a cluster is taken, so a failure here leaves no cluster to give
    // back.
    st = volume_->FreeSlot(parent, dir.get(), &slot);
    if (!st.ok()) return st;
    std::vector<uint32_t> chain;
    volume_->Grow(&chain, 1);
    if (chain.empty()) return Status::Fail(DosError::kAccessDenied);
    uint16_t cluster = uint16_t(chain[0]);
    // A new directory holds "." and ".." (cluster 0 when the parent is the root).
    std::vector<uint8_t> data(volume_->layout().ClusterBytes(), 0);
    // The rest of the cluster is zeros, so the third slot reads as the end mark.
    NewEntry(volume_->clock(), ".", kAttrDirectory, cluster).Encode(data.data());
    NewEntry(volume_->clock(), "..", kAttrDirectory, uint16_t(parent.cluster))
        .Encode(data.data() + kDirEntryBytes);
    // The cluster's contents and the FAT go to the disk before the parent's entry names the
    // cluster; on failure the cluster is freed again.
    st = volume_->WriteData(chain, 0, data.data(), data.size());
    if (st.ok()) st = volume_->FlushFat();
    if (!st.ok()) {
      volume_->Cut(&chain, 0);
      return st;
    }
    return volume_->WriteSlot(
        dir.get(), slot,
        NewEntry(volume_->clock(), ToFcbName(path.back()), kAttrDirectory, cluster), true);
  }

  Status GetLabel(std::string* label, bool* present) override {
    std::shared_ptr<FatDir> root;
    size_t slot = 0;
    Status st = volume_->FindLabel(&root, &slot);
    if (!st.ok()) return st;
    *present = slot < root->Count();
    *label = *present ? root->Entry(slot).Name11() : std::string();
    return Status::Ok();
  }

  // As DOS does it: the old label goes, the new one takes the first free slot.
  Status SetLabel(const std::string& label11) override {
    if (WriteProtected()) return Status::Hard(Critical::kWriteProtected);
    std::shared_ptr<FatDir> root;
    size_t slot = 0;
    Status st = volume_->FindLabel(&root, &slot);
    // FindLabel succeeds without a label too and then gives Count() as the slot.
    if (st.ok() && slot < root->Count()) st = Remove(root.get(), slot);
    if (st.ok()) st = volume_->FreeSlot(DirRef(), root.get(), &slot);
    if (!st.ok()) return st;
    // Cut or padded once, so that the root entry and the boot sector get the same 11 characters.
    std::string label = Pad11(label11);
    st = volume_->WriteSlot(root.get(), slot, NewEntry(volume_->clock(), label, kAttrVolume, 0),
                            true);
    if (st.ok()) st = volume_->WriteBootLabel(label);
    return st;
  }

  Status DeleteLabel() override {
    std::shared_ptr<FatDir> root;
    size_t slot = 0;
    Status st = volume_->FindLabel(&root, &slot);
    if (!st.ok()) return st;
    // A missing label is reported ahead of write protection.
    if (slot == root->Count()) return Status::Fail(DosError::kFileNotFound);
    if (WriteProtected()) return Status::Hard(Critical::kWriteProtected);
    st = Remove(root.get(), slot);
    if (st.ok()) st = volume_->WriteBootLabel("NO NAME");
    return st;
  }

 private:
  // The path must not be empty, or size() - 1 would wrap round; Stat and Open deal with the root
  // before they call this.
  Status Lookup(const DosPath& path, std::shared_ptr<FatDir>* dir, size_t* slot) {
    DirRef parent;
    Status st = volume_->ResolveDir(path, path.size() - 1, &parent);
    if (st.ok()) st = volume_->Find(parent, path.back(), dir, slot);
    return st;
  }

  // Marks an entry deleted, with the long-name entries that belong to it.
  Status Remove(FatDir* dir, size_t slot) {
    // The test comes before the decrement, so i runs from slot down to 0 without wrapping.
    // Long-name entries stand just before their short one: with them in slots 3 and 4 and the file
    // in 5, slots 5, 4 and 3 are marked and the walk stops at 2, at an entry of another kind or
    // one already deleted.
    for (size_t i = slot + 1; i-- > 0;) {
      RawDirEntry e = dir->Entry(i);
      if (i < slot && (!e.IsLongName() || e.IsDeleted())) break;
      e.name[0] = 0xE5;
      Status st = volume_->WriteSlot(dir, i, e);
      if (!st.ok()) return st;
    }
    return Status::Ok();
  }

  std::shared_ptr<FatVolume> volume_;
  bool fixedDisk_;
};

}  // namespace

// The volume takes over the device. When mounting fails the result is null, and error has been
// handed to Mount for the reason.
std::shared_ptr<Medium> MountFatMedium(std::unique_ptr<SectorDevice> device,
                                       const std::string& describe, std::string* error,
                                       bool fixedDisk) {
  std::shared_ptr<FatVolume> volume = FatVolume::Mount(std::move(device), describe, error);
  if (!volume) return nullptr;
  return std::make_shared<FatMedium>(std::move(volume), fixedDisk);
}

}  // namespace machine
