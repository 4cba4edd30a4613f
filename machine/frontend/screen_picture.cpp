/*
 * Turns the run's settings into a picture's look and writes a grid as a PNG. WriteScreenPicture
 * takes both the pixels and the text from the same grid, so the text matches the cells drawn.
 */
#include "machine/frontend/screen_picture.h"

#include "machine/cp437.h"

namespace machine {

PictureOptions PictureOptionsOf(const MachineConfig& config) {
  return {PictureKindOf(config.display, config.picture), config.monoColour, config.screenScale,
          config.fontFile};
}

PngLook PictureLook(const PictureOptions& options, std::string text) {
  return {PicturePalette(options.kind, options.phosphor), PixelAspectOf(options.kind),
          options.scale, std::move(text)};
}

// A 00h cell becomes a blank before the trimming, so a row's trailing 00h cells are dropped like
// spaces.
std::string GridText(const ScreenGrid& grid) {
  std::string out;
  for (int row = 0; row < grid.rows; ++row) {
    std::string line;
    for (const ScreenCell& cell : grid.cells[row])
      AppendUtf8(&line, cell.ch == 0 ? U' ' : Cp437ToUnicode(cell.ch));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

bool WriteScreenPicture(const std::string& path, const ScreenGrid& grid,
                        const PictureOptions& options, const CellFont& font, std::string* error) {
  return WritePng(path, DrawScreen(grid, options.kind, font), PictureLook(options, GridText(grid)),
                  error);
}

}  // namespace machine
