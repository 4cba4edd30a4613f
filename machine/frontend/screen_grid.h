#pragma once

#include <string>

#include "machine/bios/video.h"
#include "machine/frontend/screen_cells.h"

namespace machine {

// What a picture of the screen shows: the 80 x 25 cells, and the status line
// as a 26th row when the picture has it.
struct ScreenGrid {
  static constexpr int kColumns = kShownColumns;
  static constexpr int kMaxRows = Video::kRows + 1;

  Display display = Display::kColor;
  int rows = Video::kRows;
  ScreenCell cells[kMaxRows][kColumns];
};

// The attribute the status line is drawn in under the screen.
inline constexpr uint8_t kStatusAttr = 0x70;

// The screen now; with a status line, that line (UTF-8) under it in code
// page 437, what the code page lacks shown as '?'.
ScreenGrid GridOf(const Video& video, const std::string* status);

}  // namespace machine
