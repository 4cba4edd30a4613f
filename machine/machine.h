#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "machine/bios/keyboard.h"
#include "machine/bios/video.h"
#include "machine/config.h"
#include "machine/disk_changer.h"
#include "machine/dos/dos_kernel.h"
#include "machine/drives.h"
#include "machine/frontend/presenter.h"
#include "machine/heap.h"
#include "machine/memory.h"
#include "machine/output_files.h"
#include "machine/program_exit.h"

namespace machine {

// A configuration the machine cannot be built from: the command line or a
// medium is bad. The message names it.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The emulated PC: memory, data heap, drives, display, keyboard and DOS. Each
// device gets the parts it uses; the front ends and the installer's services
// reach the whole through Current().
class Machine {
 public:
  // Opens every medium; throws SetupError naming a bad one.
  explicit Machine(const MachineConfig& config);
  ~Machine();

  const MachineConfig config;
  // The terminal or the key script, set once the machine runs; before the devices
  // that call it, which hold a reference to it.
  std::unique_ptr<Presenter> presenter;
  Memory memory;
  DataHeap heap;
  DriveTable drives;
  Video video;
  Keyboard keyboard;
  DosKernel dos;
  DiskRequest wantedDisk;  // the disk a prompt of the installer waits for
  OutputFailures outputs;  // the output files that could not be written
};

// The running machine; there is one at a time. Without one, a call is a
// fault of the caller: it throws std::logic_error (an internal error, 70).
Machine& Current();
// Makes m the running machine (Run does this; tests that build a Machine too).
void SetCurrent(Machine* m);

// Builds the machine, runs program with its DOS argument vector and returns
// the exit status: the program's, 64 for a bad configuration (the message on
// standard error), 70 for an internal fault.
int Run(const MachineConfig& config, int (*program)(int argc, char** argv));

}  // namespace machine
