#pragma once

#include <string>
#include <vector>

#include "machine/drives.h"

namespace machine {

// One choice of the disk menu for a floppy drive.
struct DiskMenuItem {
  enum class Kind { kInsert, kEject, kNewDisk };
  Kind kind = Kind::kInsert;
  int index = -1;        // kInsert: the medium's place in the box
  std::string text;      // as the menu shows it (printable UTF-8)
  bool current = false;  // kInsert: the medium now in the drive
  std::string format;    // kNewDisk: its format (format= name); empty for the box's first medium's
};

// The choices for a drive: each medium of its box, a new formatted disk, eject.
std::vector<DiskMenuItem> DiskMenuItems(const DriveTable& drives, char letter);

// The format a new disk of the drive is offered in first: that of the box's
// first medium, or the default.
std::string NewDiskFormat(const DriveTable& drives, char letter);

// Carries out a choice. A new disk is an image file made next to the box's
// first medium (newdisk1.img, ...) in the item's format, never over an
// existing file, added to the box and put in the drive; false with *error
// when it cannot be made.
bool ApplyDiskMenuItem(DriveTable& drives, char letter, const DiskMenuItem& item,
                       std::string* error);

// Puts the medium at a host path (an image file or a directory; a leading
// "~/" is the home directory) into the drive: the medium of its box with that
// path, or a new one added to the box. False with *error when the path names
// no medium; a FIFO or device is refused without being opened.
bool InsertPathMedium(DriveTable& drives, char letter, const std::string& path, std::string* error);

// The next medium of its box into every floppy drive that has more than one
// (after the last, the first again; an empty drive gets the first).
void CycleMedia(DriveTable& drives);

}  // namespace machine
