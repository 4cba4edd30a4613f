#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine/clock.h"
#include "machine/media/fat_dir.h"
#include "machine/media/fat_layout.h"
#include "machine/media/medium.h"
#include "machine/media/sector_device.h"

namespace machine {

// A directory by its first cluster; 0 is the root.
struct DirRef {
  uint32_t cluster = 0;
};

// A FAT12 or FAT16 file system on a sector device: the FAT kept in memory, every
// change written through at once. Writes keep to the image's sectors.
class FatVolume {
 public:
  static std::shared_ptr<FatVolume> Mount(std::unique_ptr<SectorDevice> device,
                                          const std::string& describe, std::string* error);

  const FatLayout& layout() const { return layout_; }
  // The clock that dates new entries and written files: the host's until the
  // volume's medium joins a run.
  const MachineClock& clock() const { return *clock_; }
  void SetClock(std::shared_ptr<const MachineClock> clock) { clock_ = std::move(clock); }
  const FatTable& fat() const { return fat_; }
  const std::string& describe() const { return describe_; }
  bool WriteProtected() const { return device_->WriteProtected(); }

  Status Read(uint64_t offset, uint8_t* dst, size_t len);
  Status Write(uint64_t offset, const uint8_t* src, size_t len);
  // Writes the changed FAT sectors to every copy.
  Status FlushFat();

  // File data at byte pos of a chain, contiguous clusters in one transfer;
  // a null src writes zeros.
  Status ReadData(const std::vector<uint32_t>& chain, uint64_t pos, uint8_t* dst, size_t len);
  Status WriteData(const std::vector<uint32_t>& chain, uint64_t pos, const uint8_t* src,
                   uint64_t len);
  // In the FAT in memory only: lengthens the chain towards want clusters, as
  // far as free clusters last, taking the lowest free first; cuts it to keep.
  void Grow(std::vector<uint32_t>* chain, size_t want);
  void Cut(std::vector<uint32_t>* chain, size_t keep);

  // A directory read whole is kept while the volume is mounted, every write
  // over it and its index going into it too: later looks read nothing. One
  // whose chain breaks is read again at every look, as its damage may be met.
  Status LoadDir(DirRef ref, std::shared_ptr<FatDir>* out);
  // The first deleted or unused slot; a full subdirectory gets one more
  // (zeroed) cluster, a full root refuses with "access denied".
  Status FreeSlot(DirRef ref, FatDir* dir, size_t* slot);
  // Writes e over the slot's entry; fresh: over zeros, so that nothing of a
  // deleted entry survives in the fields e does not set.
  Status WriteSlot(FatDir* dir, size_t slot, const RawDirEntry& e, bool fresh = false);
  // The entry of that DOS name, skipping labels and long-name entries;
  // kFileNotFound when the directory has none.
  Status Find(DirRef ref, const std::string& name, std::shared_ptr<FatDir>* dir, size_t* slot);
  // The directory the first count elements of path name.
  Status ResolveDir(const DosPath& path, size_t count, DirRef* out);
  // The root's label entry; *slot is Count() when there is none.
  Status FindLabel(std::shared_ptr<FatDir>* root, size_t* slot);
  // Keeps the boot sector's label field (when it has one) in step.
  Status WriteBootLabel(const std::string& label11);

 private:
  FatVolume(std::unique_ptr<SectorDevice> device, const FatLayout& layout, FatTable fat,
            std::string describe);
  Status ReadDir(DirRef ref, std::shared_ptr<FatDir>* out);
  void Keep(uint32_t cluster, const std::shared_ptr<FatDir>& dir);
  void Forget(uint32_t cluster);
  // Calls fn(first cluster, directory, byte of it, byte of the range, length)
  // for each piece of a kept directory inside the range: a write puts its
  // bytes there, a failed one makes the directory be read again.
  template <class Fn>
  void ForKeptBytes(uint64_t offset, size_t len, const Fn& fn);
  // The FAT entry of a cluster changes: a kept subdirectory whose chain holds
  // it (but grown, which the caller keeps in step) reads differently now.
  void SetFat(uint32_t cluster, uint16_t value, const FatDir* grown);
  void GrowChain(std::vector<uint32_t>* chain, size_t want, const FatDir* grown);

  std::unique_ptr<SectorDevice> device_;
  std::shared_ptr<const MachineClock> clock_{std::shared_ptr<const MachineClock>(), &HostClock()};
  FatLayout layout_;
  FatTable fat_;
  std::string describe_;
  // Every directory read whole, by its first cluster, and where the clusters
  // of the subdirectories among them lie, so that a write finds what it
  // changes. Clusters two damaged directories share appear once for each.
  std::unordered_map<uint32_t, std::shared_ptr<FatDir>> kept_;
  struct KeptCluster {
    uint32_t dir;
    size_t index;
  };
  std::multimap<uint64_t, KeptCluster> keptClusters_;
};

}  // namespace machine
