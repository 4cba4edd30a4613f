/*
 * Sets up a current machine and the program's global state, so that single steps can run without
 * the program's start.
 */
#include "support/program_rig.h"

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/main_sequence.h"
#include "install/state.h"
#include "tui/text.h"
#include "tui/video.h"

namespace testing_support {

ProgramRig::ProgramRig(const machine::MachineConfig& config)
    : machine_(std::make_unique<machine::Machine>(config)) {
  machine::SetCurrent(machine_.get());
  ResetProgramState();
}

// The body runs before machine_ is destroyed, so the current pointer never refers to a dead
// machine.
ProgramRig::~ProgramRig() { machine::SetCurrent(nullptr); }

bool ProgramRig::StartIn(const char* dir) {
  dosMajorVersion = DosVersionMajor();
  ReadEquipment();
  CopyBounded(sourceDir, dir, sizeof sourceDir);
  return machine_->dos.SetStartDirectory(dir);
}

void ProgramRig::StartScreen(bool colour) {
  ScrInit();
  SetColorDisplay(colour ? 1 : 0);
}

void ProgramRig::Destination(const char* path) {
  CopyBounded(destPath, path, sizeof destPath);
  destDrive = path[0];
  // Drives count from 1: 'A' gives 1 and 'C' gives 3. The letter must be upper case.
  destDriveNumber = int16_t(path[0] - 'A' + 1);
  destIsFloppy = path[0] <= 'B' ? 1 : 0;
  destClassKnown = destIsFloppy ? 0 : 1;
  destClass = destIsFloppy ? 0 : 3;
}

}  // namespace testing_support
