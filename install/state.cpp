/*
 * Holds the storage for the state the installation steps share, and puts it back to its starting
 * values for another run on the same thread. Initialisers take effect once per thread, so
 * ResetProgramState repeats them as assignments; a new global needs both.
 */
#include "install/state.h"

#include <cstring>

#include "dos/critical_error.h"
#include "dos/disk_id.h"
#include "printers/selection.h"
#include "tui/critical_box.h"
#include "tui/message.h"
#include "tui/video.h"

thread_local constinit int16_t freshInstall;
thread_local constinit char sourceDir[kPathSize];
// A bare name, so it is looked up in the current directory, which FindSource sets first.
const char* const scriptName = "tagfile";
thread_local constinit ScriptCommand* scriptCommands;
thread_local constinit char destPath[kPathSize];
thread_local constinit char destDrive;
thread_local constinit int16_t destDriveNumber;
thread_local constinit int16_t destIsFloppy;
thread_local constinit int16_t sameDrive;
thread_local constinit int16_t destClassKnown;
thread_local constinit int16_t destClass;
thread_local constinit char currentSubdir[kPathSize + 1];
thread_local constinit int16_t newDiskPending;
// Volume labels are compared at their full 11 characters, so the name is padded with blanks.
// NextDisk replaces this and sourcePrompt together once the right disk is in.
thread_local constinit char sourceVolume[12] = "PROGRAM    ";
thread_local constinit char sourcePrompt[60] = "Program Disk";
thread_local constinit machine::FarPtr copyBuffer;
thread_local constinit CopyFile* stagedFiles;
thread_local constinit CopyFile* lastStaged;
// Five characters and the zero fill the array, which leaves one place for the digit.
thread_local constinit char copyDiskLabel[6] = "TARN0";
thread_local constinit DriverFile* driverFiles;
thread_local constinit PrinterModel* printerModels;

void ResetProgramState() {
  freshInstall = 0;
  std::memset(sourceDir, 0, sizeof sourceDir);
  // List heads are set to null without releasing their nodes, here and below.
  scriptCommands = nullptr;
  std::memset(destPath, 0, sizeof destPath);
  destDrive = 0;
  destDriveNumber = 0;
  destIsFloppy = 0;
  sameDrive = 0;
  destClassKnown = 0;
  destClass = 0;
  std::memset(currentSubdir, 0, sizeof currentSubdir);
  newDiskPending = 0;
  // This text and the two other strings copied below must match the initialisers above, or a
  // second run would start differently from the first.
  std::strcpy(sourceVolume, "PROGRAM    ");
  std::strcpy(sourcePrompt, "Program Disk");
  copyBuffer = {};
  stagedFiles = nullptr;
  lastStaged = nullptr;
  std::strcpy(copyDiskLabel, "TARN0");
  driverFiles = nullptr;
  printerModels = nullptr;
  printerList = nullptr;
  ResetDiskIdState();
  ResetVideoState();
  ResetHelpState();
  ResetCriticalBoxState();
  // The handler in dos/ reaches the box through these three functions. InstallerMain resets the
  // state before it installs that handler, so they are in place by then.
  RegisterCriticalBox({OpenCriticalBox, ShowCriticalBox, CloseCriticalBox});
}
