#pragma once

#include <memory>
#include <optional>
#include <string>

#include "machine/media/floppy_format.h"
#include "machine/media/medium.h"

namespace machine {

struct MediaRun;

struct DirMediumOptions {
  std::string hostDir;
  bool fixed = false;                    // a fixed disk: media F8h, host free space
  const FloppyFormat* format = nullptr;  // a floppy's geometry, enforced
  std::optional<std::string> label;      // the label a floppy reports at start
  bool readOnly = false;                 // write-protected
  std::shared_ptr<MediaRun> run;         // the run's; null: one of the medium's own
};

// A medium backed by a host directory: only regular files and directories
// with valid DOS 8.3 names are visible, sorted by name and then extension; of
// host names that differ only in case the first in byte order is seen. No path
// leaves hostDir: symbolic links are never followed, wherever they lead, and
// show as absent. A floppy keeps to its format's capacity and root entries;
// labels set by the program last for the medium's life, never reaching the host.
std::shared_ptr<Medium> MakeDirMedium(const DirMediumOptions& options, std::string* error);

}  // namespace machine
