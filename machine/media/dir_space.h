#pragma once

#include <algorithm>
#include <cstdint>

#include "machine/media/floppy_format.h"

namespace machine {

// The data clusters of a directory floppy, counted as a real disk of its
// format would use them: files round up to whole clusters, a subdirectory
// takes the clusters its 32-byte entries fill (with "." and "..", at least
// one), the root directory takes none.
class DirSpace {
 public:
  explicit DirSpace(const FloppyFormat& format)
      : clusterBytes_(uint32_t(format.sectorsPerCluster) * kSectorBytes),
        dataClusters_(format.dataClusters) {}

  uint32_t ClusterBytes() const { return clusterBytes_; }
  uint32_t DataClusters() const { return dataClusters_; }
  uint32_t FreeClusters() const {
    return used_ >= dataClusters_ ? 0 : uint32_t(dataClusters_ - used_);
  }

  uint64_t FileClusters(uint64_t size) const { return (size + clusterBytes_ - 1) / clusterBytes_; }
  // A subdirectory holding the given number of entries besides "." and "..".
  uint64_t DirClusters(uint64_t entries) const {
    return std::max<uint64_t>(1, FileClusters((entries + 2) * kDirEntryBytes));
  }

  // Counts clusters found in use, without limit.
  void Add(uint64_t clusters) { used_ += clusters; }
  // Takes clusters for a new entry; false, taking none, when fewer are free.
  bool Take(uint64_t clusters) {
    if (clusters > FreeClusters()) return false;
    used_ += clusters;
    return true;
  }
  void Give(uint64_t clusters) { used_ -= std::min(used_, clusters); }

  // The largest size a file of oldSize can grow to on the free clusters.
  uint64_t MaxSize(uint64_t oldSize) const {
    return (FileClusters(oldSize) + FreeClusters()) * clusterBytes_;
  }
  void Resize(uint64_t oldSize, uint64_t newSize) {
    Give(FileClusters(oldSize));
    used_ += FileClusters(newSize);
  }

 private:
  static constexpr uint64_t kDirEntryBytes = 32;
  uint32_t clusterBytes_;
  uint32_t dataClusters_;
  uint64_t used_ = 0;
};

}  // namespace machine
