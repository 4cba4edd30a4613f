#pragma once

#include <string>

#include "machine/config.h"
#include "machine/frontend/font.h"
#include "machine/frontend/screen_grid.h"
#include "machine/frontend/screen_png.h"

namespace machine {

// How a run draws its pictures of the screen, from its command line.
struct PictureOptions {
  PictureKind kind = PictureKind::kVga;
  Phosphor phosphor = Phosphor::kGreen;
  int scale = 1;
  std::string fontFile;  // --font; empty for TARNINST_FONT or the default
};

PictureOptions PictureOptionsOf(const MachineConfig& config);

// The look of a PNG of the kind: its palette, pixel shape and scale, and text.
PngLook PictureLook(const PictureOptions& options, std::string text);

// The grid's rows as UTF-8 lines without trailing blanks, what a picture
// says in its text chunk.
std::string GridText(const ScreenGrid& grid);

// The grid drawn as the options say and written as a PNG file; false with
// *error naming the file when it cannot be.
bool WriteScreenPicture(const std::string& path, const ScreenGrid& grid,
                        const PictureOptions& options, const CellFont& font, std::string* error);

}  // namespace machine
