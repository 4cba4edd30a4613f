#pragma once

#include <cstdint>

#include "machine/bios/video.h"

namespace machine {

// Pictures and screen files always show 80 columns; a 40-column mode fills
// the left half and blanks the rest.
inline constexpr int kShownColumns = 80;

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

inline ScreenCell CellAt(const Video& video, int row, int col) {
  int cols = video.Columns();
  if (col >= cols) return {};
  const uint8_t* cell = video.Cells() + (row * cols + col) * 2;
  return {cell[0], cell[1]};
}

}  // namespace machine
