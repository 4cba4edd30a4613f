#pragma once

// The global installation state: every step reads and writes these, and nothing
// else passes between the steps. equipment and dosMajorVersion, which disk
// identification reads, are in dos/disk_id.h.

#include <cstdint>

#include "machine/far_ptr.h"
#include "tui/text.h"

struct ScriptCommand;
struct CopyFile;
struct DriverFile;
struct PrinterModel;

extern int16_t freshInstall;  // 1 fresh installation, 0 add printers
extern char
    sourceDir[kPathSize];  // start drive and directory; "?:\" while the Printer Disk is unknown
extern const char* const scriptName;  // "tagfile"
extern ScriptCommand* scriptCommands;
extern char destPath[kPathSize];
extern char destDrive;
extern int16_t destDriveNumber;  // 1 = A:, 0 in add-printers mode
extern int16_t destIsFloppy;
extern int16_t sameDrive;
extern int16_t destClassKnown;
extern int16_t destClass;  // a CapacityClass

// Capacity classes of destination media; a script line's level names the
// least class it needs (kAnyClass: none).
enum CapacityClass : int16_t {
  kAnyClass = 0,
  kLowClass = 1,
  kHighClass = 2,
  kVeryHighClass = 3,
};
extern char currentSubdir[kPathSize + 1];
extern int16_t newDiskPending;
extern char sourceVolume[12];  // 11 characters and a zero
extern char sourcePrompt[60];  // at most 59 characters
extern machine::FarPtr copyBuffer;
extern CopyFile* stagedFiles;
extern CopyFile* lastStaged;
extern char copyDiskLabel[6];  // "TARN0", advanced per disk
extern DriverFile* driverFiles;
extern PrinterModel* printerModels;

// Puts the whole program's state back as it is at load: these globals and
// those of the screen, the help window, the printer list, the critical-error
// box and disk identification, with the box registered for the handler of
// dos/. The program's start calls it, and so does every harness that runs the
// program more than once in one process.
void ResetProgramState();
