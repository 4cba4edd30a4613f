#pragma once

#include <string>
#include <string_view>

#include "machine/drives.h"
#include "machine/media/medium.h"

namespace machine {

class DosKernel;
class Machine;

// What a disk prompt of the installer waits for.
enum class DiskWant {
  kNone,      // no prompt waits
  kLabel,     // the disk with this volume label (a source disk, the Printer Disk)
  kNewDisk,   // a disk whose root directory is empty but for a label
  kCopyDisk,  // the destination disk written last, not the source disk
  kFile,      // a disk holding a file (the README of the new Program Disk)
};

struct DiskRequest {
  char drive = 0;  // upper-case letter; 0 with kNone
  DiskWant kind = DiskWant::kNone;
  std::string
      label;     // kLabel: the label asked for; kCopyDisk: the source label refused (11 characters)
  DosPath file;  // kFile: the file's path from the root
  std::string shownName;  // as the prompt names the disk, code page 437
};

// Builds a request from the installer's texts: a label padded with blanks to
// 11 characters, a file as a DOS path taken from the root (a drive, "." or
// "..", and doubled separators allowed). A file that is no valid DOS path is
// on no disk.
DiskRequest MakeDiskRequest(char drive, DiskWant kind, std::string_view text,
                            std::string_view shownName);

// The medium of the drive's box that the request asks for, as an index into
// the box; -1 when none fits. The medium in the drive comes first when it
// fits, then the box in order after it, from the start again. A copy disk is
// the medium written last through DOS; a file is looked for first on media
// written through DOS, so that a destination disk wins over a source disk
// holding the same file.
int FindWantedMedium(const FloppyDrive& drive, const DosKernel& dos, const DiskRequest& request);

// The installer is at a disk prompt (kNone: none waits now). The machine
// keeps the request and names the disk on the status line; with --auto-disks
// it puts the medium that fits into the drive at once, and leaves the drive
// alone when none does.
void AnnounceWantedDisk(Machine& machine, const DiskRequest& request);

// The text of the status line for a request: "Printer Disk in A:" (a label
// stands in for a missing name), or empty for none.
std::string WantedDiskText(const DiskRequest& request);

}  // namespace machine
