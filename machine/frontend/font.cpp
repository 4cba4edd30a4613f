#include "machine/frontend/font.h"

#include <cstdlib>

#include "machine/cp437.h"
#include "machine/frontend/freetype_library.h"

namespace machine {
namespace {

// Owns the library and the face for the length of one load.
struct FreeType {
  const FreeTypeLibrary& api;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~FreeType() {
    if (face) api.FT_Done_Face(face);
    if (lib) api.FT_Done_FreeType(lib);
  }
};

// The glyph of char code into rows; false when the font has none.
bool Render(const FreeTypeLibrary& api, FT_Face face, FT_ULong code, int ascent, uint8_t* rows) {
  FT_UInt index = api.FT_Get_Char_Index(face, code);
  if (index == 0) return false;
  if (api.FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
    return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  int top = ascent - face->glyph->bitmap_top, left = face->glyph->bitmap_left;
  for (int r = 0; r < int(bm.rows); ++r) {
    int y = top + r;
    if (y < 0 || y >= CellFont::kHeight) continue;
    const uint8_t* src = bm.buffer + r * bm.pitch;
    for (int c = 0; c < int(bm.width); ++c) {
      int x = left + c;
      if (x < 0 || x >= CellFont::kWidth) continue;
      if (src[c >> 3] & (0x80 >> (c & 7))) rows[y] |= uint8_t(0x80 >> x);
    }
  }
  return true;
}

// Glyphs for code page 437 characters some console fonts lack (the
// distribution's Terminus has no bullet and no double note).
struct FallbackGlyph {
  uint8_t ch;
  uint8_t rows[CellFont::kHeight];
};
constexpr FallbackGlyph kFallback[] = {
    {0x07, {0, 0, 0, 0, 0, 0, 0x18, 0x3C, 0x3C, 0x18, 0, 0, 0, 0, 0, 0}},
    {0x0E, {0, 0, 0x7F, 0x63, 0x7F, 0x63, 0x63, 0x63, 0x63, 0x67, 0xE7, 0xE6, 0xC0, 0, 0, 0}},
};

}  // namespace

std::shared_ptr<const CellFont> CellFont::Default(std::string* error) {
  const char* chosen = std::getenv("TARNINST_FONT");
  std::string path = chosen && *chosen ? chosen : kFontPath;
  std::string why;
  if (!LoadFreeTypeLibrary(&why)) {
    *error = "pictures of the screen need FreeType: " + why;
    return nullptr;
  }
  auto font = Load(path, &why);
  if (!font)
    *error = "pictures of the screen need the 8x16 font " + path + " (" + why +
             "); install the package " + kFontPackage;
  return font;
}

std::shared_ptr<const CellFont> CellFont::Load(const std::string& path, std::string* error) {
  const FreeTypeLibrary* api = LoadFreeTypeLibrary(error);
  if (!api) return nullptr;
  FreeType ft{*api};
  if (api->FT_Init_FreeType(&ft.lib)) {
    *error = "FreeType cannot start";
    return nullptr;
  }
  if (api->FT_New_Face(ft.lib, path.c_str(), 0, &ft.face)) {
    *error = "cannot read it as a font";
    return nullptr;
  }
  FT_Face face = ft.face;
  int size = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i)
    if (face->available_sizes[i].width == kWidth && face->available_sizes[i].height == kHeight)
      size = i;
  if (size < 0 || api->FT_Select_Size(face, size)) {
    *error = "not an 8x16 bitmap font";
    return nullptr;
  }
  // A Unicode font is asked for code points; any other charmap holds the
  // code page's own bytes.
  bool unicode = api->FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  if (!unicode) {
    if (face->num_charmaps == 0 || api->FT_Set_Charmap(face, face->charmaps[0])) {
      *error = "it has no character map";
      return nullptr;
    }
  }
  int ascent = int(face->size->metrics.ascender >> 6);
  auto font = std::make_shared<CellFont>();
  uint8_t question[kHeight] = {};
  bool haveQuestion = Render(*api, face, '?', ascent, question);
  for (int b = 0; b < 256; ++b) {
    FT_ULong code = unicode ? FT_ULong(Cp437ToUnicode(uint8_t(b))) : FT_ULong(b);
    // Character 0 is blank on the PC, whatever a font has for code 0.
    if (b == 0x00 || Render(*api, face, code, ascent, font->glyphs_[b])) continue;
    bool fallback = false;
    for (const FallbackGlyph& f : kFallback) {
      if (f.ch != b) continue;
      for (int y = 0; y < kHeight; ++y) font->glyphs_[b][y] = f.rows[y];
      fallback = true;
    }
    if (fallback || b == 0x20 || b == 0xFF) continue;
    ++font->missing_;
    if (haveQuestion)
      for (int y = 0; y < kHeight; ++y) font->glyphs_[b][y] = question[y];
  }
  if (font->missing_ == 256) {
    *error = "it has none of the characters of code page 437";
    return nullptr;
  }
  return font;
}

}  // namespace machine
