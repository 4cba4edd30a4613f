#pragma once

// The program on a machine with these drives, for the tests and benchmarks
// that run its steps without its start.

#include <memory>

#include "machine/config.h"
#include "machine/machine.h"

namespace testing_support {

// Builds the machine and makes it current, with the program's state as at
// load; the machine is current until the rig goes.
class ProgramRig {
 public:
  explicit ProgramRig(const machine::MachineConfig& config);
  ~ProgramRig();
  ProgramRig(const ProgramRig&) = delete;
  ProgramRig& operator=(const ProgramRig&) = delete;

  machine::Machine& m() { return *machine_; }
  const machine::Machine& m() const { return *machine_; }

  // What the program's start does before its first screen: the DOS version
  // and the equipment read, dir ("D:\") current and taken as sourceDir. False
  // when dir cannot be entered.
  bool StartIn(const char* dir);
  // The screen started as the program's start leaves it: attributes through
  // the monochrome mapping, unless colour is asked for.
  void StartScreen(bool colour = false);
  // The destination as the destination step leaves it for path ("C:\TARN3"):
  // drives A: and B: are floppies whose class is not known yet, any other a
  // fixed disk of class 3.
  void Destination(const char* path);

 private:
  std::unique_ptr<machine::Machine> machine_;
};

}  // namespace testing_support
