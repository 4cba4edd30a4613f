#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace machine {

// The 8 x 16 glyphs of code page 437 for pictures of the screen, read with
// FreeType from a bitmap font: one encoded in code page 437 itself, or a
// Unicode one whose glyphs are looked up by the characters' code points.
class CellFont {
 public:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 16;

  // The font pictures use: TARNINST_FONT when set, else the distribution's
  // code page 437 Terminus font. Null with *error naming the package when
  // it cannot be read.
  static std::shared_ptr<const CellFont> Default(std::string* error);
  // A font file; null with *error when it is not an 8 x 16 bitmap font.
  static std::shared_ptr<const CellFont> Load(const std::string& path, std::string* error);

  // A font from a table of 256 glyphs of kHeight rows, in the order and form
  // Glyph gives them (the web build's pictures come from such a table); null
  // when the table is not that size.
  static std::shared_ptr<const CellFont> FromTable(const uint8_t* table, size_t size);

  // 16 rows of the glyph of a code page 437 byte, bit 7 the leftmost pixel.
  const uint8_t* Glyph(uint8_t cp437) const { return glyphs_[cp437]; }
  // Code page 437 bytes the font has no glyph for (drawn as its '?').
  int Missing() const { return missing_; }

 private:
  uint8_t glyphs_[256][kHeight] = {};
  int missing_ = 0;
};

// Where the default font lies and the package that brings it.
inline constexpr const char* kFontPath = "/usr/share/fonts/X11/misc/ter-u16n_ibm437.pcf.gz";
inline constexpr const char* kFontPackage = "xfonts-terminus-dos";

}  // namespace machine
