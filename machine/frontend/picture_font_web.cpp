#include <cstring>
#include <string>

#include "machine/frontend/font.h"
#include "machine/frontend/web_fonts.h"

namespace machine {
namespace {

std::shared_ptr<const CellFont> MakeFont(const WebFontTable& table) {
  auto font = std::make_shared<CellFont>();
  font->height = table.height;
  std::memcpy(font->glyphs, table.glyphs, sizeof font->glyphs);
  font->missing.assign(table.missing, table.missing + table.missingCount);
  return font;
}

}  // namespace

// A given font file is read as on the host; the build's own fonts are
// embedded, so pictures lack nothing else.
std::string PictureFontLack(PictureKind kind, const std::string& fontFile) {
  std::string why, given = GivenFontFile(fontFile);
  if (given.empty() || LoadGivenFont(kind, given, &why)) return "";
  return "the font " + given + " cannot be used";
}

std::shared_ptr<const CellFont> PictureFont(PictureKind kind, const std::string& fontFile,
                                            std::string* error) {
  std::string given = GivenFontFile(fontFile);
  if (!given.empty()) return LoadGivenFont(kind, given, error);
  static const std::shared_ptr<const CellFont> fonts[kWebFontCount] = {
      MakeFont(kWebFonts[0]), MakeFont(kWebFonts[1]), MakeFont(kWebFonts[2]),
      MakeFont(kWebFonts[3])};
  return fonts[int(kind)];
}

}  // namespace machine
