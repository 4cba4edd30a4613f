#include "dos/critical_error.h"

#include <cstdio>

#include "dos/bios.h"
#include "dos/dos.h"
#include "dos/run_end.h"

const char* const criticalMessages[13] = {
    "Write-protected disk", "Unknown unit",         "Drive not ready", "Unknown command",
    "(CRC) data error",     "Unknown structure",    "Seek error",      "Unknown media type",
    "Sector not found",     "Printer out of paper", "Write fault",     "Read fault",
    "General failure",
};

namespace {

constexpr uint8_t kRetry = 1;
constexpr uint8_t kAbort = 2;

thread_local CriticalBox criticalBox;

}  // namespace

void RegisterCriticalBox(const CriticalBox& box) { criticalBox = box; }

void InstallCriticalError() {
  if (criticalBox.open) criticalBox.open();
  DosSetCriticalVector(CriticalError);
}

// INT 24h. DOS is inside a call here, so the box goes straight to video memory
// and keys come from the BIOS, never through DOS (which would act on Ctrl-C).
uint8_t CriticalError(uint8_t ah, uint8_t al, uint16_t di) {
  EnableInterrupts();
  // DOS 3 has codes above 12; they are reported as the general failure.
  unsigned code = di & 0xFF;
  if (code > 12) code = 12;
  int drive = ah & 0x80 ? 0 : 'A' + al;
  if (criticalBox.show) criticalBox.show(criticalMessages[code], drive);

  uint8_t action = 0;
  while (action == 0) {
    unsigned ch = BiosReadKey() & 0xFF;
    if (ch >= 'a' && ch <= 'z') ch -= 0x20;
    if (ch == 'R') action = kRetry;
    if (ch == 'A') action = kAbort;
  }

  if (action == kAbort) {
    char note[64];
    if (drive)
      std::snprintf(note, sizeof note, "%s. Drive %c:", criticalMessages[code], drive);
    else
      std::snprintf(note, sizeof note, "%s.", criticalMessages[code]);
    NoteRunAborted(1, note);
  }

  if (criticalBox.close) criticalBox.close();
  return action;
}
