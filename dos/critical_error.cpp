#include "dos/critical_error.h"

#include <cstdio>

#include "dos/bios.h"
#include "dos/dos.h"
#include "dos/heap.h"
#include "dos/run_end.h"
#include "tui/printf.h"
#include "tui/video.h"

const char* const criticalMessages[13] = {
    "Write-protected disk", "Unknown unit",         "Drive not ready", "Unknown command",
    "(CRC) data error",     "Unknown structure",    "Seek error",      "Unknown media type",
    "Sector not found",     "Printer out of paper", "Write fault",     "Read fault",
    "General failure",
};

namespace {

constexpr uint8_t kRetry = 1;
constexpr uint8_t kAbort = 2;

const Rect criticalRect = {21, 19, 58, 22};
Window criticalWindow;
uint8_t* criticalSave;
// Stands in for criticalSave when the heap cannot give it, so the screen under
// the box is still restored.
uint8_t spareSave[4 + 38 * 4 * 2];

}  // namespace

void InstallCriticalError() {
  OpenWindow(&criticalWindow, &criticalRect);
  SelectWindow(criticalWindow.prev);
  criticalSave = static_cast<uint8_t*>(HeapAlloc(RegionSize(&criticalRect)));
  if (!criticalSave) criticalSave = spareSave;
  DosSetCriticalVector(CriticalError);
}

// INT 24h. DOS is inside a call here, so the box goes straight to video memory
// and keys come from the BIOS, never through DOS (which would act on Ctrl-C).
uint8_t CriticalError(uint8_t ah, uint8_t al, uint16_t di) {
  EnableInterrupts();
  uint8_t* save = criticalSave ? criticalSave : spareSave;
  SaveRegion(&criticalRect, save);
  SelectWindow(&criticalWindow);

  ScrPrintf("%c%wd%p%l", kAttrErrorBox, 0, 0, 38, 4, 4, 1);
  // DOS 3 has codes above 12; they are reported as the general failure.
  unsigned code = di & 0xFF;
  if (code > 12) code = 12;
  ScrPrintf("%c%s.", kAttrErrorBox, criticalMessages[code]);
  if (!(ah & 0x80)) ScrPrintf(" Drive %g:", 'A' + al);
  ScrPrintf("\r%[R]etry or %[A]bort: %z", kAttrCriticalKeys, kAttrCriticalKeys);

  uint8_t action = 0;
  while (action == 0) {
    unsigned ch = BiosReadKey() & 0xFF;
    if (ch >= 'a' && ch <= 'z') ch -= 0x20;
    if (ch == 'R') action = kRetry;
    if (ch == 'A') action = kAbort;
  }

  if (action == kAbort) {
    char note[64];
    if (ah & 0x80)
      std::snprintf(note, sizeof note, "%s.", criticalMessages[code]);
    else
      std::snprintf(note, sizeof note, "%s. Drive %c:", criticalMessages[code], 'A' + al);
    NoteRunAborted(1, note);
  }

  RestoreRegion(save);
  SelectWindow(criticalWindow.prev);
  return action;
}
