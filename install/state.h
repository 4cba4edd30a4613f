#pragma once

// The global installation state: every step reads and writes these, and nothing
// else passes between the steps. Each thread has its own, so that machines on
// two threads run the program at once; equipment and dosMajorVersion, which
// disk identification reads, are in dos/disk_id.h.

#include <cstdint>

#include "machine/far_ptr.h"
#include "tui/text.h"

struct ScriptCommand;
struct CopyFile;
struct DriverFile;
struct PrinterModel;

extern thread_local constinit int16_t freshInstall;  // 1 fresh installation, 0 add printers
extern thread_local constinit char
    sourceDir[kPathSize];  // start drive and directory; "?:\" while the Printer Disk is unknown
extern const char* const scriptName;  // "tagfile"
extern thread_local constinit ScriptCommand* scriptCommands;
extern thread_local constinit char destPath[kPathSize];
extern thread_local constinit char destDrive;
extern thread_local constinit int16_t destDriveNumber;  // 1 = A:, 0 in add-printers mode
extern thread_local constinit int16_t destIsFloppy;
extern thread_local constinit int16_t sameDrive;
extern thread_local constinit int16_t destClassKnown;
extern thread_local constinit int16_t destClass;  // a CapacityClass

// Capacity classes of destination media; a script line's level names the
// least class it needs (kAnyClass: none).
enum CapacityClass : int16_t {
  kAnyClass = 0,
  kLowClass = 1,
  kHighClass = 2,
  kVeryHighClass = 3,
};
extern thread_local constinit char currentSubdir[kPathSize + 1];
extern thread_local constinit int16_t newDiskPending;
extern thread_local constinit char sourceVolume[12];  // 11 characters and a zero
extern thread_local constinit char sourcePrompt[60];  // at most 59 characters
extern thread_local constinit machine::FarPtr copyBuffer;
extern thread_local constinit CopyFile* stagedFiles;
extern thread_local constinit CopyFile* lastStaged;
extern thread_local constinit char copyDiskLabel[6];  // "TARN0", advanced per disk
extern thread_local constinit DriverFile* driverFiles;
extern thread_local constinit PrinterModel* printerModels;

// Puts the whole program's state back as it is at load: these globals and
// those of the screen, the help window, the printer list, the critical-error
// box and disk identification, with the box registered for the handler of
// dos/. The program's start calls it, and so does every harness that runs the
// program more than once on one thread.
void ResetProgramState();
