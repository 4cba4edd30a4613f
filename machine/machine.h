#pragma once

#include <memory>
#include <string>
#include <vector>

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
#include "machine/run_context.h"

namespace machine {

// The emulated PC: memory, data heap, drives, display, keyboard and DOS, and
// the run context they use, built first. Each device gets the parts it uses;
// the front ends and the installer's services reach the whole through
// Current().
class Machine {
 public:
  // Builds the machine; with openMedia, opens every medium too (SetupProblem
  // names a bad one).
  explicit Machine(const MachineConfig& config, bool openMedia = true);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Opens the media of the configuration; false with *error naming a bad one.
  bool OpenMedia(std::string* error);
  // Why the machine could not be set up as configured; empty when it could.
  const std::string& SetupProblem() const { return setupProblem_; }

  // The front end: the keyboard's key source and the console's observer.
  void Attach(std::unique_ptr<Presenter> presenter);
  Presenter* presenter() const { return presenter_.get(); }

  RunLog& log() { return run_.log; }
  const RunLog& log() const { return run_.log; }
  const MachineClock& clock() const { return run_.media->clock; }
  MediaRun& media() { return *run_.media; }

  // The program is over: DOS closes what it left open, and what it wrote is
  // settled; what cannot be is the log's to tell. Once only.
  void SettleRun();
  // The run is over: settled if it was not, the log takes what the drives
  // hold, and every medium is let go, so that image files are whole for the
  // report. Once only.
  void End();
  // A refused run takes back the image files it made.
  void RemoveMadeImages();

  const MachineConfig config;

 private:
  RunContext run_;
  std::unique_ptr<Presenter> presenter_;

 public:
  Memory memory;
  DataHeap heap;
  DriveTable drives;
  Video video;
  Keyboard keyboard;
  DosKernel dos;
  DiskRequest wantedDisk;  // the disk a prompt of the installer waits for
  OutputFailures outputs;  // the output files that could not be written

 private:
  void CheckWrittenSizes();

  std::string setupProblem_;
  std::vector<std::string> madeImages_;  // `new` images this run created
  bool settled_ = false;
  bool ended_ = false;
};

// The running machine of this thread; a thread runs one at a time. Without
// one, a call is a fault of the caller: it throws std::logic_error (an
// internal error, 70).
Machine& Current();
// Makes m the running machine of this thread (Run does this; tests that build
// a Machine too).
void SetCurrent(Machine* m);
// The running machine of this thread, or null.
Machine* RunningMachine();

// Runs program on m, whose media are open, current directory set and front
// end attached, to its end: DOS closes the program's files, what it wrote is
// settled, the front end finishes. The exit status, as Run gives it.
int RunOn(Machine& m, int (*program)(int argc, char** argv));

// Builds the machine, runs program with its DOS argument vector, writes the
// report and returns the exit status: the program's, 64 for a bad
// configuration (the message on standard error), 70 for an internal fault,
// 74 when an output could not be written, 128+N when signal N ended the run.
int Run(const MachineConfig& config, int (*program)(int argc, char** argv));

}  // namespace machine
