#pragma once

#include <cstdint>

#include "machine/config.h"
#include "machine/memory.h"

namespace machine {

// The display adapter and the BIOS video services (INT 10h) over text video
// memory at B000h (mode 7) or B800h (the colour text modes).
class Video {
 public:
  Video(Memory& memory, Display display, int mode);

  // INT 10h services.
  void SetMode(uint8_t mode);                                                              // AH=00h
  void SetCursorShape(uint8_t start, uint8_t end);                                         // AH=01h
  void SetCursorPos(uint8_t page, uint8_t row, uint8_t col);                               // AH=02h
  void GetCursor(uint8_t page, uint8_t* row, uint8_t* col, uint8_t* start, uint8_t* end);  // AH=03h
  void SelectPage(uint8_t page);                                                           // AH=05h
  void ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right);                         // AH=06h
  void GetMode(uint8_t* mode, uint8_t* columns) const;  // AH=0Fh
  uint8_t EgaInfo(uint8_t bl) const;  // AH=12h BL=10h: BL comes back changed on an EGA or later
  uint8_t ReadStatusPort();           // port 3DAh; bit 0 toggles as retraces come and go

  // What a presenter shows.
  Display display() const { return display_; }
  int Columns() const { return columns_; }
  uint16_t Segment() const { return mode_ == 7 ? 0xB000 : 0xB800; }
  // Cells of page 0: character and attribute byte pairs, 25 rows of Columns().
  const uint8_t* Cells() const;
  uint8_t* MutableCells();
  bool CursorVisible() const { return (cursorStart_ & 0x20) == 0; }
  uint8_t CursorRow() const { return cursorRow_[0]; }
  uint8_t CursorCol() const { return cursorCol_[0]; }
  uint8_t CursorStart() const { return cursorStart_; }
  uint8_t CursorEnd() const { return cursorEnd_; }
  uint8_t Mode() const { return mode_; }

  static constexpr int kRows = 25;

 private:
  void ResetCursorShape();

  Memory& memory_;
  Display display_;
  uint8_t mode_ = 3;
  int columns_ = 80;
  uint8_t page_ = 0;
  uint8_t cursorStart_ = 6;
  uint8_t cursorEnd_ = 7;
  uint8_t cursorRow_[8] = {};
  uint8_t cursorCol_[8] = {};
  uint8_t retrace_ = 0;
};

// Text modes the adapter offers: 0-3 on colour and CGA, 7 on monochrome.
bool IsTextModeOf(Display display, int mode);

}  // namespace machine
