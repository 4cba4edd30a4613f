// Feeds arbitrary bytes as a PSF console font (a --font file): parses it and
// reads every glyph row and Unicode entry it claims, which must lie inside
// what was parsed.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/frontend/psf_font.h"

// Every row is read: the sum kept here keeps the reads from being optimised away.
unsigned rowSum = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  machine::PsfFont font;
  std::string error;
  if (!machine::ParsePsf({data, size}, &font, &error)) return 0;
  size_t expected = size_t(font.glyphCount) * size_t(font.height) * size_t(font.bytesPerRow);
  if (font.bitmaps.size() != expected) std::abort();
  unsigned sum = 0;
  for (int g = 0; g < font.glyphCount; ++g)
    for (int y = 0; y < font.height; ++y) sum += *font.Row(g, y);
  for (const auto& [cp, glyph] : font.unicode)
    if (glyph < 0 || glyph >= font.glyphCount || cp > 0x10FFFF) std::abort();
  rowSum = sum;
  return 0;
}
