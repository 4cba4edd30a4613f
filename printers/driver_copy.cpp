/*
 * Copies the driver files of the picked printer models and asks for the disk that holds them.
 * GetPrinterDisk returns a drive letter only after the volume label matches; CopyPrinterFiles
 * later walks the catalogue, follows each picked model to its driver file, and frees the catalogue
 * at the end.
 */
#include "printers/driver_copy.h"

#include <cstring>

#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/disk_id.h"
#include "dos/disk_wait.h"
#include "install/frame.h"
#include "install/state.h"
#include "printers/catalogue.h"
#include "tui/keys.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

constexpr size_t kSourcePathSize = 146;
const char kPrinterLabel[] = "PRINTER    ";

bool AnyPicked() {
  for (PrinterModel* m = printerModels; m; m = m->next)
    if (m->picked) return true;
  return false;
}

}  // namespace

void CopyPrinterFiles() {
  if (!AnyPicked()) return;
  ShowStep("Copying printer files");
  ClearWorkArea();

  for (PrinterModel* m = printerModels; m; m = m->next) {
    DriverFile* kmx = m->driverFile;
    // Several models can share one driver file, so its copied flag keeps a second picked model
    // from copying it again.
    if (!m->picked || !kmx || kmx->copied) continue;
    // AppendPath keeps within 144 characters, inside this buffer.
    char path[kSourcePathSize];
    size_t n = strnlen(sourceDir, kPathSize - 1);
    std::memcpy(path, sourceDir, n);
    path[n] = '\0';
    AppendPath(path, kmx->fileName);
    CopyWholeFile(path, kAnyClass);
    kmx->copied = 1;
  }
  // The picks go with the catalogue, so another call does nothing until a new one is built and
  // picked from.
  FreePrinterList();
}

char GetPrinterDisk() {
  ShowCursor();
  ScrPrintf("Place the %[Printer Disk] in drive ", kAttrCaption);
  char letter = 'A';
  ScrPrintf("%c ", kAttrField);
  // Where the drive letter stands, so that a typed letter can overwrite it in place.
  int col, row;
  GetOutputPos(&col, &row);
  ScrPrintf("%g:%c and press %[ Enter ],\r", letter, kAttrNormal, kAttrReverse);
  ScrPrintf("or type a different drive letter, and then press %[ Enter ].", kAttrReverse);
  AnnounceDisk(letter, kWaitLabel, kPrinterLabel, "Printer Disk");

  for (;;) {
    SetCursor(col, row);
    KeyCode k = GetKey(nullptr);
    char ch = char(k & 0xFF);
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      // Clearing bit 0x20 makes the letter upper case: b, 0x62, becomes B, 0x42.
      letter = char(ch & ~0x20);
      ScrPrintf("%c%p%g", kAttrField, col, row, letter);
    }
    if (k != kKeyEnter) continue;
    // Tested before the label is read, so a drive that is no floppy is never searched for one.
    if (!IsFloppyDrive(letter)) {
      ShowMessage("You must specifiy a floppy drive!");
      continue;
    }
    const char* label = GetVolumeLabel(letter);
    if (!label || !SameLabel(label, kPrinterLabel)) {
      AnnounceDisk(letter, kWaitLabel, kPrinterLabel, "Printer Disk");
      ShowMessage("Incorrect disk!  Place the correct disk in the drive.");
      continue;
    }
    break;
  }
  AnnounceDisk(letter, kWaitNone, nullptr, nullptr);
  HideCursor();
  return letter;
}
