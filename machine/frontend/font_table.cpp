/*
 * Builds a shared font by copying a raw glyph table, refusing any size other than glyphs_.
 */
#include <cstring>

#include "machine/frontend/font.h"

namespace machine {

std::shared_ptr<const CellFont> CellFont::FromTable(const uint8_t* table, size_t size) {
  if (size != sizeof glyphs_) return nullptr;
  auto font = std::make_shared<CellFont>();
  std::memcpy(font->glyphs_, table, size);
  return font;
}

}  // namespace machine
