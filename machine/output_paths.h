#pragma once

#include <string>
#include <vector>

#include "machine/config.h"

namespace machine {

// The output FIFOs opened at start, held open to the end of the run: a reader
// there at start then still is when the run writes, instead of taking the
// close after the check for the end of its input.
class HeldFifos {
 public:
  HeldFifos() = default;
  ~HeldFifos();
  HeldFifos(const HeldFifos&) = delete;
  HeldFifos& operator=(const HeldFifos&) = delete;

  void Hold(int fd) { fds_.push_back(fd); }

 private:
  std::vector<int> fds_;
};

// Refuses, before anything runs, an output path (--report, --screen,
// --screens, --record, --record-keys) that would overwrite what the run reads
// or writes: a medium's image file (by device and inode, so another link to it
// counts), the key script, anything inside a directory medium, or the file of
// another output. Refuses too what cannot be written: a directory, a name in a
// missing or read-only directory, a FIFO with no reader (opened without
// waiting; one with a reader goes into *fifos), and "-" where standard output
// is not meant. False with *error naming the option and the path.
bool CheckOutputPaths(const MachineConfig& config, HeldFifos* fifos, std::string* error);

}  // namespace machine
