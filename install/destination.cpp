/*
 * Asks where to install until the answer is usable, and leaves the result in the shared install
 * state. Each round edits destPath in place, checks for a drive letter and colon, then branches: a
 * floppy is reduced to its root and its class left open, while a hard disk needs a directory that
 * exists or can be made. After the loop it notes whether source and destination share a drive, and
 * warns floppy users about the blank disks needed.
 */
#include "install/destination.h"

#include <cstring>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/frame.h"
#include "install/state.h"
#include "tui/keys.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

// The high byte holds the last floppy drive's letter. With A as the last, DOS serves B: from the
// same physical drive.
bool OneFloppyMachine() { return char(equipment >> 8) == 'A'; }

void EditAnswer() {
  ClearWorkArea();
  ScrPrintf("%cEnter the destination drive and path for Tarnwell 3:\r%z", kAttrNormal);
  int col, row;
  GetOutputPos(&col, &row);
  ScrPrintf("\r\rYou can accept the name above by pressing %[ Enter ], or type a\r", kAttrReverse);
  ScrPrintf("new drive and path by backspacing over the existing one. Tarnwell\r");
  ScrPrintf("3 and other files will be copied to the drive and sub-\r");
  ScrPrintf("directory that you specify.");
  SetOutputPos(col, row);
  InputLine(destPath, 57);
  ScrPrintf("%c%w", kAttrNormal, 7, 10, 68, 4);
}

// A directory on a hard disk must exist or be made now; false to ask again.
bool UseFixedDirectory() {
  destClassKnown = 1;
  destIsFloppy = 0;
  destClass = kVeryHighClass;
  // Changing to the directory doubles as the test that it exists, and leaves it current on its
  // drive.
  if (DosChangeDir(destPath)) return true;
  ScrPrintf("%c%pThe directory, %s, does not exist.%r \r", kAttrNormal, 7, 10, destPath, 20);
  ScrPrintf("Would you like to create it? (Y/N): %z");
  if (!AnswerYesNo()) return false;
  ScrPrintf("%g", 'Y');
  // Making a directory does not enter it, so the change is tried again; failure of either step
  // asks for a new path.
  if (DosMakeDir(destPath) && DosChangeDir(destPath)) return true;
  ShowMessage("Cannot create that directory!");
  return false;
}

void UseFloppy() {
  // Files go to the root of fresh disks: only the drive counts.
  destPath[2] = '\\';
  // For a bare "A:" the backslash has just overwritten the terminator, so a new one is required
  // here.
  destPath[3] = '\0';
  if (destDrive == 'B' && OneFloppyMachine()) destDrive = 'A';
  destIsFloppy = 1;
  // The class depends on the disk inserted, which is not known yet.
  destClassKnown = 0;
  destClass = kAnyClass;
}

void FloppyWarning() {
  ClearWorkArea();
  ScrPrintf("You must have blank, freshly formatted disk(s) available to\r");
  ScrPrintf("complete this installation.  Refer to the table below to see\r");
  ScrPrintf("how many disks you will need based on the type of floppy you\r");
  ScrPrintf("will be using.\r\r");
  ScrPrintf("%r Floppy type   disks needed\r", 16);
  ScrPrintf("%r ---------------------------\r", 16);
  ScrPrintf("%r 5-1/4  360K%r 2\r", 16, 8);
  ScrPrintf("%r 5-1/4  1.2M%r 1\r", 16, 8);
  ScrPrintf("%r 3-1/2  720K%r 1\r", 16, 8);
  ScrPrintf("%r 3-1/2  1.4M%r 1\r\r", 16, 8);
  ScrPrintf("If you do not have these disks ready now, press %[ Ctrl-C ]\r", kAttrReverse);
  ScrPrintf("to exit this program, and then use the DOS format command to\r");
  ScrPrintf("prepare them.  Otherwise, press %[ Enter ] to continue:%z", kAttrReverse);
  WaitForEnter();
  ClearWorkArea();
}

}  // namespace

void GetDestination() {
  for (;;) {
    EditAnswer();
    // The drive is always taken from the first character, so its colon must be
    // the second: "A\B:" would leave a floppy destination without a drive.
    if (std::strlen(destPath) < 2 || destPath[1] != ':') {
      ShowMessage("You must specify a drive letter!");
      continue;
    }
    destDrive = destPath[0];
    // DOS numbering with 1 for A: as 'C' is 0x43, it gives 3.
    destDriveNumber = int16_t(destPath[0] - 0x40);
    currentSubdir[0] = '\0';
    if (IsFloppyDrive(destDrive)) {
      UseFloppy();
      break;
    }
    if (UseFixedDirectory()) break;
  }
  // UseFloppy has already turned B into A on a one-floppy machine, so installing from A: to B:
  // there counts as the same drive.
  sameDrive = (destDrive == sourceDir[0] || (destDrive == 'B' && OneFloppyMachine())) ? 1 : 0;
  if (destIsFloppy) FloppyWarning();
}
