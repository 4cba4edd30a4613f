#pragma once

#include <memory>
#include <string>

#include "machine/media/medium.h"
#include "machine/media/sector_device.h"

namespace machine {

// A medium on the FAT file system of a device. Searches return entries in
// the order the directory holds them. A damaged boot sector, FAT or root is
// refused here with *error naming describe; damage met later reads as the
// disk error DOS would report. A fixed disk reports media F8h whatever its
// boot sector says.
std::shared_ptr<Medium> MountFatMedium(std::unique_ptr<SectorDevice> device,
                                       const std::string& describe, std::string* error,
                                       bool fixedDisk = false);

}  // namespace machine
