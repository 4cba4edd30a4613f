#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/frontend/font.h"
#include "machine/frontend/pc_palette.h"
#include "machine/frontend/picture_kind.h"
#include "machine/frontend/screen_grid.h"

namespace machine {

// A picture as indexes into a palette of 16 colours, row by row.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The screen as the adapter drew it, a pure function of the cells and the
// font: every picture, the animation and a page's canvas draw through it.
// Each cell is its glyph in its attribute's colours; a blinking cell shows
// still, on the bright form of its background; the cursor is not drawn. The
// VGA and the MDA repeat a glyph's eighth column as the ninth for the line
// characters C0h-DFh and leave it blank for the rest. The MDA shows its
// attributes: 01h underlined, bright for bit 3, 70h reverse, 00h and 08h
// hidden. font has the kind's cell height.
Raster DrawScreen(const ScreenGrid& grid, PictureKind kind, const CellFont& font);

// What a picture's indexes stand for: the PC palette; on the MDA black, the
// phosphor's normal (7) and bright (15) and a dim shade between.
std::array<Rgb, 16> PicturePalette(PictureKind kind, Phosphor phosphor);

// The shape of a pixel on the 4:3 monitor the adapter drove, as pixels per
// unit across and down (a PNG's pHYs); 0, 0 for the plain picture's square
// pixels.
struct PixelAspect {
  uint32_t x = 0;
  uint32_t y = 0;
};
PixelAspect PixelAspectOf(PictureKind kind);

// Each pixel as n x n.
Raster Scaled(const Raster& raster, int n);

}  // namespace machine
