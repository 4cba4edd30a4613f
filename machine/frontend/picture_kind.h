#pragma once

#include "machine/config.h"

namespace machine {

// The raster a picture of the screen is drawn in: each adapter's own, or the
// plain 8 x 16 one that follows no adapter.
enum class PictureKind { kVga, kMda, kCga, kPlain };

// A character cell of the raster. The VGA and the MDA draw 9 columns from
// 8-column glyphs; the font has as many rows as the cell.
struct CellShape {
  int width;
  int height;
  bool ninthColumn;
};

inline constexpr CellShape CellShapeOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::kVga:
      return {9, 16, true};
    case PictureKind::kMda:
      return {9, 14, true};
    case PictureKind::kCga:
      return {8, 8, false};
    case PictureKind::kPlain:
      break;
  }
  return {8, 16, false};
}

inline constexpr PictureKind PictureKindOf(Display display, PictureStyle style) {
  if (style == PictureStyle::kPlain) return PictureKind::kPlain;
  if (display == Display::kMono) return PictureKind::kMda;
  return display == Display::kCga ? PictureKind::kCga : PictureKind::kVga;
}

}  // namespace machine
