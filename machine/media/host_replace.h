#pragma once

#include <sys/stat.h>

#include <string>

#include "machine/host_io.h"
#include "machine/media/host_dir.h"
#include "machine/media/status.h"

namespace machine {

// A host file with other hard links shares its bytes with names DOS cannot
// see, perhaps outside the drive, so writing through it would change them too.
// It is replaced instead, under the same name in dirFd, by a file of its own
// with the same permissions and, with keep, the same bytes and times. *fd and
// *st are the open file and its status, and become the new file's; on failure
// the old file stays as it was. io makes and renames the new file.
Status DetachHostFile(const HostIo& io, int dirFd, const std::string& hostName, bool keep,
                      UniqueFd* fd, struct stat* st);

}  // namespace machine
