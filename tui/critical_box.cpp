#include "tui/critical_box.h"

#include <cstdint>

#include "dos/heap.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

const Rect criticalRect = {21, 19, 58, 22};
thread_local Window criticalWindow{};
thread_local uint8_t* criticalSave;
// Stands in for criticalSave when the heap cannot give it, so the screen under
// the box is still restored.
thread_local uint8_t spareSave[4 + 38 * 4 * 2];

uint8_t* Save() { return criticalSave ? criticalSave : spareSave; }

}  // namespace

void ResetCriticalBoxState() {
  criticalWindow = Window{};
  criticalSave = nullptr;
}

// The window is opened once, at start-up, so that its predecessor is the
// start-up window: the one made current again after every box.
void OpenCriticalBox() {
  OpenWindow(&criticalWindow, &criticalRect);
  SelectWindow(criticalWindow.prev);
  criticalSave = static_cast<uint8_t*>(HeapAlloc(RegionSize(&criticalRect)));
}

void ShowCriticalBox(const char* text, int drive) {
  SaveRegion(&criticalRect, Save());
  SelectWindow(&criticalWindow);
  ScrPrintf("%c%wd%p%l", kAttrErrorBox, 0, 0, 38, 4, 4, 1);
  ScrPrintf("%c%s.", kAttrErrorBox, text);
  if (drive) ScrPrintf(" Drive %g:", drive);
  ScrPrintf("\r%[R]etry or %[A]bort: %z", kAttrCriticalKeys, kAttrCriticalKeys);
}

void CloseCriticalBox() {
  RestoreRegion(Save());
  SelectWindow(criticalWindow.prev);
}
