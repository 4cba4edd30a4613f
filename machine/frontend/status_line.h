#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

class Machine;
class Medium;

// What the line below the PC screen tells of one drive.
struct DriveStatus {
  char letter = 'A';
  bool fixed = false;
  bool empty = false;  // a floppy drive without a medium
  std::string name;    // the medium's label or file name; a fixed drive's host directory
  int position = 0;    // 1-based place of the medium in the drive's box
  int boxSize = 0;
};

// A disk is asked for by its label while the drive holds a directory medium
// without one: the prompt would repeat until the medium gets a label.
struct MissingLabel {
  char drive = 0;      // the drive asked for; 0 when nothing is missing
  char boxOption = 0;  // the option of its box: 'A' or 'B'
  std::string path;    // the medium's path as the command line gave it (shown form)
  std::string label;   // the label asked for, without trailing blanks
};

// The medium the installer asks for by a label it cannot have (see above); none
// (drive 0) when the request is any other.
MissingLabel FindMissingLabel(Machine& machine);

struct MachineStatus {
  std::vector<DriveStatus> drives;
  std::string wantedDisk;  // the disk the installer waits for, or empty
  uint64_t bytesCopied = 0;
  MissingLabel missingLabel;
};

// One drive as the status line shows it ("A: PROGRAM 1/4", "B: (empty)").
std::string DriveStatusText(const DriveStatus& drive);

// The status line: the drives and their media, the disk asked for, the bytes
// copied so far and the machine's keys (named as fully as there is room for;
// the key of the next disks stays while a disk is asked for), in at most width
// columns. A missing label takes the place of the drives and the disk asked
// for, with the setting that gives one.
std::string StatusLineText(const MachineStatus& status, int width);

// The status of the machine's drives now. Labels are shown through code page
// 437 and host names with their control characters replaced, so that nothing
// read from a disk reaches the terminal as a control sequence.
MachineStatus GatherStatus(Machine& machine);

// A host name as the terminal may show it: printable ASCII, '?' for the rest.
std::string ShownHostName(const std::string& name);
// Code page 437 bytes as UTF-8, control bytes as their glyphs.
std::string Cp437Text(const std::string& bytes);
// A medium's volume label through code page 437 without its trailing blanks;
// empty when it has none or it cannot be read.
std::string ShownLabel(Medium& medium);
// The disk the installer now waits for as the status line names it
// ("Printer Disk in A:"), in UTF-8; empty when it waits for none.
std::string ShownWantedDisk(const Machine& machine);

}  // namespace machine
