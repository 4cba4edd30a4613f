/*
 * Keeps the BIOS state of a text screen (mode, columns, cursor shape and a cursor position for
 * each of eight pages), while the cells themselves live in emulated memory at the segment the mode
 * selects. The constructor goes through SetMode, which resets that state and asks the memory for a
 * blank screen. Scrolling and the cell accessors then work directly on the 25 rows of page 0.
 */
#include "machine/bios/video.h"

#include <cstring>

namespace machine {

bool IsTextModeOf(Display display, int mode) {
  if (display == Display::kMono) return mode == 7;
  return mode >= 0 && mode <= 3;
}

Video::Video(Memory& memory, Display display, int mode) : memory_(memory), display_(display) {
  SetMode(uint8_t(mode));
}

void Video::ResetCursorShape() {
  cursorStart_ = mode_ == 7 ? 0x0B : 0x06;
  cursorEnd_ = mode_ == 7 ? 0x0C : 0x07;
}

void Video::SetMode(uint8_t mode) {
  // A mode the adapter lacks changes nothing, not even the screen contents.
  if (!IsTextModeOf(display_, mode)) return;
  mode_ = mode;
  columns_ = mode <= 1 ? 40 : 80;
  page_ = 0;
  std::memset(cursorRow_, 0, sizeof cursorRow_);
  std::memset(cursorCol_, 0, sizeof cursorCol_);
  ResetCursorShape();
  // A mode set clears the whole text region of the adapter to blanks in attribute 07h.
  memory_.FillLater(uint32_t(Segment()) << 4, 0x8000, 0x0720);
}

void Video::SetCursorShape(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
}

void Video::SetCursorPos(uint8_t page, uint8_t row, uint8_t col) {
  // The mask wraps the page into the eight slots: page 9 uses slot 1.
  cursorRow_[page & 7] = row;
  cursorCol_[page & 7] = col;
}

void Video::GetCursor(uint8_t page, uint8_t* row, uint8_t* col, uint8_t* start, uint8_t* end) {
  *row = cursorRow_[page & 7];
  *col = cursorCol_[page & 7];
  *start = cursorStart_;
  *end = cursorEnd_;
}

void Video::SelectPage(uint8_t page) { page_ = page & 7; }

// Only page 0's cells are reached, so the rest of a pending blank stays untouched.
const uint8_t* Video::Cells() const {
  return memory_.At(uint32_t(Segment()) << 4, size_t(kRows) * columns_ * 2);
}
uint8_t* Video::MutableCells() {
  return memory_.At(uint32_t(Segment()) << 4, size_t(kRows) * columns_ * 2);
}

void Video::ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right) {
  int lastCol = columns_ - 1;
  if (right > lastCol) right = uint8_t(lastCol);
  if (bottom > kRows - 1) bottom = kRows - 1;
  // A window that starts off the screen is inverted by the clamping above and is dropped here:
  // columns 90 to 95 become 90 to 79.
  if (left > right || top > bottom) return;
  int height = bottom - top + 1;
  // A count of 0, or one that covers the window, blanks all of it: for rows 5 to 9 both 0 and 7
  // give n = 5, and the copy loop does not run.
  int n = (lines == 0 || lines >= height) ? height : lines;
  uint8_t* cells = MutableCells();
  int width = right - left + 1;
  // Goes from the top down, so that a row is copied upwards before it is overwritten itself.
  for (int row = top; row + n <= bottom; ++row)
    std::memmove(cells + (row * columns_ + left) * 2, cells + ((row + n) * columns_ + left) * 2,
                 size_t(width) * 2);
  for (int row = bottom - n + 1; row <= bottom; ++row) {
    uint8_t* p = cells + (row * columns_ + left) * 2;
    for (int i = 0; i < width; ++i) {
      p[2 * i] = ' ';
      p[2 * i + 1] = attr;
    }
  }
}

void Video::GetMode(uint8_t* mode, uint8_t* columns) const {
  *mode = mode_;
  *columns = uint8_t(columns_);
}

uint8_t Video::EgaInfo(uint8_t bl) const {
  if (display_ == Display::kCga) return bl;
  return display_ == Display::kMono ? 0x01 : 0x00;  // BL: mono or colour EGA monitor
}

uint8_t Video::ReadStatusPort() {
  // Bits 0 and 3 flip together: successive reads give 09h, 00h, 09h, so a loop polling for either
  // level ends within two reads.
  retrace_ ^= 1;
  return uint8_t(retrace_ | (retrace_ << 3));
}

}  // namespace machine
