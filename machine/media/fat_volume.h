#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/clock.h"
#include "machine/media/fat_layout.h"
#include "machine/media/medium.h"
#include "machine/media/sector_device.h"

namespace machine {

// A directory by its first cluster; 0 is the root.
struct DirRef {
  uint32_t cluster = 0;
};

// The entries of one directory as read from the disk, with where each lives.
// A subdirectory whose chain breaks holds the sound part, and tail says what
// a search that runs past it meets.
struct DirSlots {
  std::vector<uint8_t> bytes;
  std::vector<uint64_t> blockOffsets;  // the root region, or each cluster
  uint32_t blockBytes = 0;
  Status tail;

  size_t Count() const { return bytes.size() / kDirEntryBytes; }
  uint64_t Offset(size_t slot) const;
  RawDirEntry Entry(size_t slot) const { return RawDirEntry::Decode(Raw(slot)); }
  const uint8_t* Raw(size_t slot) const { return bytes.data() + slot * kDirEntryBytes; }
};

// The DOS name of an entry a directory search can return ("NAME.EXT", upper
// case), or "" for the end mark, deleted and long-name entries, labels, "."
// and "..", and names DOS could not have written.
std::string VisibleName(const RawDirEntry& e);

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
  FatTable& fat() { return fat_; }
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

  Status LoadDir(DirRef dir, DirSlots* out);
  // The first deleted or unused slot; a full subdirectory gets one more
  // (zeroed) cluster, a full root refuses with "access denied".
  Status FreeSlot(DirRef dir, DirSlots* slots, size_t* slot);
  Status WriteSlot(DirSlots* slots, size_t slot, const RawDirEntry& e);
  // The entry of that DOS name, skipping labels and long-name entries;
  // kFileNotFound when the directory has none.
  Status Find(DirRef dir, const std::string& name, DirSlots* slots, size_t* slot);
  // The directory the first count elements of path name.
  Status ResolveDir(const DosPath& path, size_t count, DirRef* out);
  // The root's label entry; *slot is Count() when there is none.
  Status FindLabel(DirSlots* root, size_t* slot);
  // Keeps the boot sector's label field (when it has one) in step.
  Status WriteBootLabel(const std::string& label11);

 private:
  FatVolume(std::unique_ptr<SectorDevice> device, const FatLayout& layout, FatTable fat,
            std::string describe);
  Status ReadDir(DirRef dir, DirSlots* out);
  void KeepCachedDirAsWritten(uint64_t offset, const uint8_t* src, size_t len);
  // A changed chain may be the kept subdirectory's; the root has none.
  void ForgetCachedChain() {
    if (cachedDir_.cluster != 0) cached_.reset();
  }

  std::unique_ptr<SectorDevice> device_;
  std::shared_ptr<const MachineClock> clock_{std::shared_ptr<const MachineClock>(), &HostClock()};
  FatLayout layout_;
  FatTable fat_;
  std::string describe_;
  // The directory last read whole, kept as the FAT in memory is: writes over
  // it go into it too, and a changed chain (or a failed write) drops it. A
  // DOS call that looks a name up twice, or a run of opens and creates in one
  // directory, reads it once.
  DirRef cachedDir_;
  std::optional<DirSlots> cached_;
};

}  // namespace machine
