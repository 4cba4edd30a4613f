#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/frontend/picture_kind.h"

namespace machine {

// The glyphs of code page 437 a picture of the screen draws with: a plain
// table of 256 glyphs of 8 columns, as a build without files can embed it.
struct CellFont {
  static constexpr int kWidth = 8;
  static constexpr int kMaxHeight = 16;

  int height = 16;
  uint8_t glyphs[256][kMaxHeight] = {};  // rows top down, bit 7 the leftmost pixel
  std::vector<uint8_t> missing;          // bytes the font has no glyph for (drawn as its '?')

  const uint8_t* Glyph(uint8_t cp437) const { return glyphs[cp437]; }
};

// The font pictures of a kind use: fontFile (--font), else TARNINST_FONT when
// set, else the build's own: the distribution's console fonts (Terminus for
// plain pictures), or the tables a build without font files embeds. Null
// with *error when it cannot be had: one naming the file when a file was
// given, the package when the default is missing.
std::shared_ptr<const CellFont> PictureFont(PictureKind kind, const std::string& fontFile,
                                            std::string* error);

// The font file a run was given: fontFile (--font), else TARNINST_FONT;
// empty when the distribution's is used.
std::string GivenFontFile(const std::string& fontFile);

// What pictures of a kind need that is missing, as "install PACKAGE" or
// "the font FILE cannot be used"; empty when nothing is.
std::string PictureFontLack(PictureKind kind, const std::string& fontFile);

// A font file with glyphs 8 columns wide and height rows: a PSF console font
// (plain or gzip-compressed), or any bitmap font FreeType reads. Null with
// *error when it is none, or not a regular file (never waited on).
std::shared_ptr<const CellFont> LoadCellFont(const std::string& path, int height,
                                             std::string* error);
// Glyphs from several such fonts, each byte from the first that has it.
std::shared_ptr<const CellFont> LoadCellFonts(const std::vector<std::string>& paths, int height,
                                              std::string* error);
// A given font file for pictures of a kind; *error names the file.
std::shared_ptr<const CellFont> LoadGivenFont(PictureKind kind, const std::string& given,
                                              std::string* error);

// The distribution's fonts of each kind and the packages that bring them.
inline constexpr const char* kTerminusFontPath = "/usr/share/fonts/X11/misc/ter-u16n_ibm437.pcf.gz";
inline constexpr const char* kTerminusFontPackage = "xfonts-terminus-dos";
inline constexpr const char* kConsoleFontDir = "/usr/share/consolefonts";
inline constexpr const char* kConsoleFontPackage = "console-setup-linux";

}  // namespace machine
