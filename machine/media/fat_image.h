#pragma once

#include <memory>
#include <string>

#include "machine/clock.h"
#include "machine/media/floppy_format.h"
#include "machine/media/medium.h"

namespace machine {

// Opens a FAT12 floppy image file. readOnly (the `ro` setting, or a source
// medium) opens the file without write access; writes then raise
// "Write-protected disk". A damaged image is refused with *error set.
std::shared_ptr<Medium> OpenFatImage(const std::string& path, bool readOnly, std::string* error);

// Writes a freshly formatted image of the format, without a label, its serial
// number from the clock. Never overwrites: fails when the file exists.
bool CreateFatImage(const std::string& path, const FloppyFormat& format, const MachineClock& clock,
                    std::string* error);

// True when the file starts with a boot sector that describes a FAT12 floppy.
bool LooksLikeFatImage(const std::string& path);

}  // namespace machine
