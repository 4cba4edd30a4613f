#include "install/abort.h"

#include <cctype>

#include "dos/dos.h"
#include "dos/heap.h"
#include "install/state.h"
#include "tui/printf.h"
#include "tui/video.h"

void AbortInstall(int errorClass, const char* text) {
  ScrollWindow(0);
  ScrPrintf("%c%p%l", kAttrNormal, 0, 0);
  switch (errorClass) {
    case kOutOfMemory: {
      // %d shows a 16-bit value; a larger free count shows as its largest.
      size_t available = HeapAvailable();
      int shown = available > 0x7FFF ? 0x7FFF : int(available);
      ScrPrintf("Not enough memory to complete installation! \n(%d free) (%s)", shown, text);
      break;
    }
    case kAccessDenied:
      ScrPrintf("Cannot copy file (%s) -- access denied.", text);
      break;
    case kDiskFull:
      ScrPrintf("Cannot copy file (%s) -- out of disk space.", text);
      break;
    case kFileNotFound:
      ScrPrintf("Cannot find file (%s).", text);
      break;
    default:
      break;
  }
  ScrPrintf("\r\r%c--- Installation aborted. ---\r%z", kAttrAborted);
  ShowCursor();
  DosExit(uint8_t(errorClass));
}

void FinishInstall() {
  // The user is left in the installed directory (the start directory after adding printers).
  unsigned char letter =
      static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(destPath[0])));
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
  DosExit(0);
}

void CtrlCHandler() { AbortInstall(kUserAbort, nullptr); }
