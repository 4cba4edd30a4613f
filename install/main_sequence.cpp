/*
 * Starts the program and chooses between its two runs. FindSource works out from the program's own
 * location whether this is a fresh installation, which follows the script, or an addition of
 * printers, which follows a fixed sequence. The steps hand their results on through the global
 * state, so their order matters.
 */
#include "install/main_sequence.h"

#include <cstring>

#include "copy/copy_buffer.h"
#include "copy/write_stage.h"
#include "dos/bios.h"
#include "dos/critical_error.h"
#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/abort.h"
#include "install/destination.h"
#include "install/frame.h"
#include "install/interpreter.h"
#include "install/readme.h"
#include "install/script.h"
#include "install/state.h"
#include "printers/driver_copy.h"
#include "printers/selection.h"
#include "tui/text.h"
#include "tui/video.h"

void FindSource(char* programPath) {
  // DOS passes a program its own path from version 3 on; without one, the current drive and
  // directory stand.
  if (dosMajorVersion >= 3 && programPath[0] != '\0') {
    char letter = AsciiUpper(programPath[0]);
    DosSetDrive(letter - 'A');
    if (char* cut = std::strrchr(programPath, '\\')) {
      *cut = '\0';
      // "A:\X.EXE" is cut to "A:", which means the drive's current directory, so the backslash
      // goes back on to name the root.
      if (std::strlen(programPath) == 2) std::strcat(programPath, "\\");
    }
    DosChangeDir(programPath);
  }

  char dir[64] = {};
  sourceDir[0] = char('A' + DosGetDrive());
  sourceDir[1] = ':';
  sourceDir[2] = '\\';
  sourceDir[3] = '\0';
  // DOS returns the directory without drive or leading backslash, hence the three characters set
  // beforehand; in the root, they are the whole path.
  if (DosGetCurrentDir(0, dir)) {
    dir[sizeof dir - 1] = '\0';
    std::strncat(sourceDir, dir, kPathSize - 4);
  }

  // The script is looked for only on a floppy.
  freshInstall = (IsFloppyDrive(sourceDir[0]) && FileExists(scriptName)) ? 1 : 0;
  if (freshInstall) {
    std::strcpy(destPath, HardDiskCount() != 0 ? "C:\\TARN3" : "A:\\");
  } else {
    // The start directory becomes the destination, and must be copied before sourceDir is
    // overwritten.
    std::memcpy(destPath, sourceDir, kPathSize);
    std::strcpy(sourceDir, "?:\\");
  }
}

void ReadEquipment() {
  uint16_t word = BiosEquipment();
  // Bits 6 and 7 hold the number of floppy drives less one: a word of 0061h has 1 there, giving
  // 'B' and the value 4261h.
  equipment = uint16_t((word & 0xFF) | (('A' + ((word >> 6) & 3)) << 8));
}

int InstallerMain(int argc, char** argv) {
  ResetProgramState();
  dosMajorVersion = DosVersionMajor();
  if (dosMajorVersion < 2) DosExit(1);

  ScrInit();
  SetColorDisplay(0);
  DosSetBreakVector(CtrlCHandler);
  InstallCriticalError();
  // Disk identification reads equipment, so this comes before FindSource asks about the source
  // drive.
  ReadEquipment();

  // argv[0] is cut in place; a copy keeps the bound of DOS's 128-byte command path.
  char programPath[kPathSize] = {};
  // The zeroed array and the shortened bound keep the copy terminated even when argv[0] is cut.
  if (argc > 0 && argv[0]) std::strncpy(programPath, argv[0], kPathSize - 2);
  FindSource(programPath);

  TitleScreen();
  ShowStep(nullptr);
  if (freshInstall) {
    GetDestination();
    LoadScript();
    RunScript(scriptCommands);
    ViewReadme();
    FinishInstall();
  }
  // RunScript resets the buffer for a scripted run; this sequence does not pass through it.
  ResetCopyBuffer();
  SelectPrinters();
  CopyPrinterFiles();
  FlushCopies();
  ViewReadme();
  FinishInstall();
}
