/*
 * Copies the video cells into a grid 80 columns wide and, when a status line is given, adds it as
 * one more row, cut or padded with blanks to 80 characters; rows counts that row only then.
 */
#include "machine/frontend/screen_grid.h"

#include "machine/cp437.h"
#include "machine/frontend/utf8.h"

namespace machine {

ScreenGrid GridOf(const Video& video, const std::string* status) {
  ScreenGrid grid;
  grid.display = video.display();
  for (int row = 0; row < Video::kRows; ++row)
    for (int col = 0; col < ScreenGrid::kColumns; ++col)
      grid.cells[row][col] = CellAt(video, row, col);
  if (!status) return grid;
  grid.rows = ScreenGrid::kMaxRows;
  std::u32string line = ShownCharacters(*status);
  for (int col = 0; col < ScreenGrid::kColumns; ++col) {
    char32_t ch = size_t(col) < line.size() ? line[size_t(col)] : U' ';
    grid.cells[Video::kRows][col] = {UnicodeToCp437(ch), kStatusAttr};
  }
  return grid;
}

}  // namespace machine
