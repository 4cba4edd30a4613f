/*
 * Answers the installer's BIOS calls from the emulated machine that Current() returns. The
 * equipment word and the fixed disk count are worked out from its configuration and drives, while
 * video and keyboard calls go straight on to its video and keyboard objects. Nothing is stored
 * here between calls.
 */
#include "dos/bios.h"
#include "machine/machine.h"

using machine::Current;

uint16_t BiosEquipment() {
  const machine::MachineConfig& c = Current().config;
  uint16_t word = 0x0001;  // floppy drives present
  // Bits 6 and 7 hold the number of floppy drives less one, so 1 to 4 can be told apart. Two
  // drives and a display other than mono give 0061h.
  word |= uint16_t((c.floppies - 1) & 3) << 6;
  word |= c.display == machine::Display::kMono ? 0x30 : 0x20;  // initial video mode bits
  return word;
}

bool BiosFixedDiskCount(uint8_t* count) {
  size_t n = Current().drives.FixedLetters().size();
  // The count is left untouched here, so callers must test the result first.
  if (n == 0) return false;
  *count = uint8_t(n > 255 ? 255 : n);
  return true;
}

void BiosSetVideoMode(uint8_t mode) { Current().video.SetMode(mode); }
void BiosSetCursorShape(uint8_t start, uint8_t end) { Current().video.SetCursorShape(start, end); }
void BiosSetCursorPos(uint8_t page, uint8_t row, uint8_t col) {
  Current().video.SetCursorPos(page, row, col);
}
void BiosGetCursor(uint8_t page, uint8_t* row, uint8_t* col, uint8_t* start, uint8_t* end) {
  Current().video.GetCursor(page, row, col, start, end);
}
void BiosSelectPage(uint8_t page) { Current().video.SelectPage(page); }
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
  Current().video.ScrollUp(lines, attr, top, left, bottom, right);
}
void BiosGetVideoMode(uint8_t* mode, uint8_t* columns) { Current().video.GetMode(mode, columns); }
uint8_t BiosEgaInfo(uint8_t bl) { return Current().video.EgaInfo(bl); }

// Ports other than the CGA status port read as FFh.
uint8_t PortIn(uint16_t port) { return port == 0x3DA ? Current().video.ReadStatusPort() : 0xFF; }
void DisableInterrupts() {}
void EnableInterrupts() {}

uint16_t BiosReadKey() { return Current().keyboard.ReadKey(); }
bool BiosKeyAvailable(uint16_t* key) { return Current().keyboard.KeyWaiting(key); }
void BiosRaiseBreak() { Current().keyboard.RaiseBreak(); }
