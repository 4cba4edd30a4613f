#pragma once

#include <memory>
#include <string>

#include "machine/config.h"
#include "machine/media/medium.h"

namespace machine {

struct MediaRun;

// Opens the floppy medium the command line describes: a host directory, or a FAT image file
// (made first, freshly formatted, when it says `new`), as a medium of the run.
// On failure returns null and sets *error to a message naming the medium.
std::shared_ptr<Medium> OpenFloppyMedium(const MediumArg& mediumArg,
                                         const std::shared_ptr<MediaRun>& run, std::string* error);

// A fixed disk: a host directory, or a hard-disk image (made first,
// partitioned and freshly formatted, when it says `new`).
std::shared_ptr<Medium> OpenFixedMedium(const MediumArg& mediumArg,
                                        const std::shared_ptr<MediaRun>& run, std::string* error);

}  // namespace machine
