/*
 * Ends the program in one of two ways, each clearing the window, showing its text, noting the
 * outcome for the run report and leaving through DosExit. An abort picks its message by error
 * class and uses that class as the exit code; completion first moves to the installed directory
 * and exits with 0. Neither returns, so callers need no code after them.
 */
#include "install/abort.h"

#include <cstdio>

#include "dos/dos.h"
#include "dos/heap.h"
#include "dos/run_end.h"
#include "install/state.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

constexpr size_t kNoteSize = 200;

}  // namespace

void AbortInstall(int errorClass, const char* text) {
  ScrollWindow(0);
  ScrPrintf("%c%p%l", kAttrNormal, 0, 0);
  // The same text, as one line, for the report of the run.
  char note[kNoteSize] = "Installation aborted.";
  // snprintf must not get a null pointer for %s, and CtrlCHandler passes null.
  const char* name = text ? text : "";
  switch (errorClass) {
    case kOutOfMemory: {
      // %d shows a 16-bit value; a larger free count shows as its largest.
      size_t available = HeapAvailable();
      int shown = available > 0x7FFF ? 0x7FFF : int(available);
      ScrPrintf("Not enough memory to complete installation! \n(%d free) (%s)", shown, text);
      std::snprintf(note, sizeof note, "Not enough memory to complete installation! (%d free) (%s)",
                    shown, name);
      break;
    }
    case kAccessDenied:
      ScrPrintf("Cannot copy file (%s) -- access denied.", text);
      std::snprintf(note, sizeof note, "Cannot copy file (%s) -- access denied.", name);
      break;
    case kDiskFull:
      ScrPrintf("Cannot copy file (%s) -- out of disk space.", text);
      std::snprintf(note, sizeof note, "Cannot copy file (%s) -- out of disk space.", name);
      break;
    case kFileNotFound:
      ScrPrintf("Cannot find file (%s).", text);
      std::snprintf(note, sizeof note, "Cannot find file (%s).", name);
      break;
    // A user abort, or a class not listed, shows no reason, and note keeps its initial text.
    default:
      break;
  }
  // Must come before DosExit, which does not return.
  NoteRunAborted(errorClass, note);
  ScrPrintf("\r\r%c--- Installation aborted. ---\r%z", kAttrAborted);
  ShowCursor();
  DosExit(uint8_t(errorClass));
}

void FinishInstall() {
  // The user is left in the installed directory (the start directory after adding printers).
  char letter = AsciiUpper(destPath[0]);
  // DOS changes directory without changing the current drive, so the drive is selected separately,
  // numbered from 0: C gives 2. Anything but a letter leaves the drive alone.
  if (letter >= 'A' && letter <= 'Z') DosSetDrive(letter - 'A');
  DosChangeDir(destPath);

  ScrollWindow(0);
  ScrPrintf("%c%p%l--- Installation complete. ---\r\r", kAttrCompleted, 0, 0);
  if (freshInstall) {
    ScrPrintf("%cTarnwell 3 has been successfully installed.  The only task\r", kAttrNormal);
    ScrPrintf("remaining is to configure the program for your specific printer,\r");
    ScrPrintf("printer port, and paper size.  Consult the manual or the program's\r");
    ScrPrintf("on-line help for instructions.\r\r");
    ScrPrintf("To run Tarnwell now, ");
    if (destIsFloppy) {
      ScrPrintf("place the new program disk in drive %g:\r", destDrive);
      ScrPrintf("and ");
    }
    ScrPrintf("type:\r\r     %cTARN\r\r", kAttrCaption);
  } else {
    ScrPrintf("%cIf you have selected a printer, you will have to configure\r", kAttrNormal);
    ScrPrintf("Tarnwell 3 for that printer.  Consult the manual for\r");
    ScrPrintf("instructions.  To run Tarnwell 3 now, type:\r\r");
    ScrPrintf("     %cTARN\r\r", kAttrCaption);
  }
  ScrPrintf("%z");
  ShowCursor();
  NoteRunComplete();
  DosExit(0);
}

// The class is 0, so the exit code equals that of a completed run; the run report tells them
// apart.
void CtrlCHandler() { AbortInstall(kUserAbort, nullptr); }
