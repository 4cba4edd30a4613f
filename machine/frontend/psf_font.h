#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace machine {

// A console font in the PC screen font format (PSF, versions 1 and 2), as
// parsed from its bytes: glyphs of one size, and when the font has a Unicode
// table, the characters each glyph stands for.
struct PsfFont {
  int width = 0;
  int height = 0;
  int glyphCount = 0;
  int bytesPerRow = 0;
  std::vector<uint8_t> bitmaps;  // glyph after glyph, rows top down, bit 7 leftmost
  // Code point to glyph, in the table's order; empty without a table.
  std::vector<std::pair<char32_t, int>> unicode;

  const uint8_t* Row(int glyph, int y) const {
    return &bitmaps[(size_t(glyph) * size_t(height) + size_t(y)) * size_t(bytesPerRow)];
  }
  // The glyph of a code point from the table; -1 when it has none.
  int GlyphOf(char32_t cp) const;
};

// The font in bytes (already unpacked); false with *error when they are no
// PSF font or contradict themselves.
bool ParsePsf(std::span<const uint8_t> bytes, PsfFont* font, std::string* error);

}  // namespace machine
