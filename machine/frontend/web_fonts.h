#pragma once

#include <cstdint>

#include "machine/frontend/font.h"

namespace machine {

// The fonts the web build draws its pictures with, one per picture kind in
// the order of PictureKind: the page has no font files. tarn_font_table
// writes them from the native build's fonts, so that the page's pictures
// equal the native ones pixel for pixel.
struct WebFontTable {
  int height;
  uint8_t glyphs[256][CellFont::kMaxHeight];
  int missingCount;
  uint8_t missing[256];  // the bytes the font has no glyph for
};

inline constexpr int kWebFontCount = 4;
static_assert(int(PictureKind::kPlain) + 1 == kWebFontCount, "a font for every picture kind");
extern const WebFontTable kWebFonts[kWebFontCount];

}  // namespace machine
