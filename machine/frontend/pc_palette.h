#pragma once

#include <cstdint>

#include "machine/config.h"

namespace machine {

struct Rgb {
  uint8_t r, g, b;
};

// The 16 colours of the PC's text modes.
inline constexpr Rgb kPcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// The palette indexes a cell's attribute shows in. Pictures do not blink:
// bit 7 makes the background bright, which gives 16 backgrounds. The
// monochrome adapter has only grey on black, its reverse and invisible cells.
inline void CellColours(Display display, uint8_t attr, int* fg, int* bg) {
  *fg = attr & 0x0F;
  *bg = attr >> 4;
  if (display != Display::kMono) return;
  int bright = attr & 8;
  *bg &= 7;
  if (*bg == 7 && (attr & 7) == 0) {
    *fg = 0;
    *bg = 7;
  } else if (*bg == 0 && (attr & 7) == 0) {
    *fg = 0;
    *bg = 0;
  } else {
    *fg = 7 | bright;
    *bg = 0;
  }
}

}  // namespace machine
