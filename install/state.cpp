#include "install/state.h"

#include <cstring>

#include "dos/critical_error.h"
#include "dos/disk_id.h"
#include "printers/selection.h"
#include "tui/critical_box.h"
#include "tui/message.h"
#include "tui/video.h"

int16_t freshInstall;
char sourceDir[kPathSize];
const char* const scriptName = "tagfile";
ScriptCommand* scriptCommands;
char destPath[kPathSize];
char destDrive;
int16_t destDriveNumber;
int16_t destIsFloppy;
int16_t sameDrive;
int16_t destClassKnown;
int16_t destClass;
char currentSubdir[kPathSize + 1];
int16_t newDiskPending;
char sourceVolume[12] = "PROGRAM    ";
char sourcePrompt[60] = "Program Disk";
machine::FarPtr copyBuffer;
CopyFile* stagedFiles;
CopyFile* lastStaged;
char copyDiskLabel[6] = "TARN0";
DriverFile* driverFiles;
PrinterModel* printerModels;

void ResetProgramState() {
  freshInstall = 0;
  std::memset(sourceDir, 0, sizeof sourceDir);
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
  RegisterCriticalBox({OpenCriticalBox, ShowCriticalBox, CloseCriticalBox});
}
