#include "machine/frontend/font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "machine/cp437.h"
#include "machine/frontend/freetype_library.h"
#include "machine/frontend/psf_font.h"
#include "machine/host_io.h"
#include "machine/zlib_library.h"

namespace machine {
namespace {

// Console fonts are a few kilobytes; anything near these is no font.
constexpr size_t kMaxFileBytes = 4 << 20;
constexpr size_t kMaxFontBytes = 8 << 20;

// Other code points fonts give some characters of code page 437 under.
struct Alternate {
  uint8_t ch;
  char32_t cp;
};
constexpr Alternate kAlternates[] = {{0x10, 0x25B6}, {0x11, 0x25C0}, {0xE1, 0x03B2},
                                     {0xE6, 0x03BC}, {0xED, 0x03D5}, {0xEE, 0x2208},
                                     {0xF9, 0x00B7}, {0xFA, 0x2219}, {0xFE, 0x25AE}};

// Glyphs for characters some 16-row fonts lack (Terminus has no bullet and
// no double note).
struct FallbackGlyph {
  uint8_t ch;
  uint8_t rows[16];
};
constexpr FallbackGlyph kFallback16[] = {
    {0x07, {0, 0, 0, 0, 0, 0, 0x18, 0x3C, 0x3C, 0x18, 0, 0, 0, 0, 0, 0}},
    {0x0E, {0, 0, 0x7F, 0x63, 0x7F, 0x63, 0x63, 0x63, 0x63, 0x67, 0xE7, 0xE6, 0xC0, 0, 0, 0}},
};

// Blank on the PC whatever a font has: NUL, the space and the no-break space.
bool AlwaysBlank(int b) { return b == 0x00 || b == 0x20 || b == 0xFF; }

// The whole file, unpacked when it is gzip-compressed. Opened without
// waiting and refused unless regular, so a FIFO never blocks the run.
bool ReadFontBytes(const std::string& path, std::string* bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || size_t(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    *error = regular ? "too large for a font" : "not a regular file";
    return false;
  }
  bytes->resize(size_t(st.st_size));
  int err = 0;
  size_t done = HostIo::Plain().Read(fd, bytes->data(), bytes->size(), &err);
  ::close(fd);
  if (done != bytes->size()) {
    *error = "cannot be read";
    return false;
  }
  if (bytes->size() < 2 || uint8_t((*bytes)[0]) != 0x1F || uint8_t((*bytes)[1]) != 0x8B)
    return true;
  std::string unpacked;
  if (!Gunzip(*bytes, kMaxFontBytes, &unpacked, error)) return false;
  *bytes = std::move(unpacked);
  return true;
}

bool IsPsf(const std::string& b) {
  return (b.size() >= 2 && uint8_t(b[0]) == 0x36 && uint8_t(b[1]) == 0x04) ||
         (b.size() >= 4 && uint8_t(b[0]) == 0x72 && uint8_t(b[1]) == 0xB5);
}

// The glyph of a code page 437 byte in a PSF font; -1 when it has none. A
// font without a Unicode table is taken to be in code page 437 itself.
int PsfGlyph(const PsfFont& font, uint8_t b) {
  if (font.unicode.empty()) return b < font.glyphCount ? b : -1;
  int glyph = font.GlyphOf(Cp437ToUnicode(b));
  for (const Alternate& a : kAlternates)
    if (glyph < 0 && a.ch == b) glyph = font.GlyphOf(a.cp);
  return glyph;
}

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
bool Render(const FreeTypeLibrary& api, FT_Face face, FT_ULong code, int ascent, int height,
            uint8_t* rows) {
  FT_UInt index = api.FT_Get_Char_Index(face, code);
  if (index == 0) return false;
  if (api.FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
    return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  int top = ascent - face->glyph->bitmap_top, left = face->glyph->bitmap_left;
  for (int r = 0; r < int(bm.rows); ++r) {
    int y = top + r;
    if (y < 0 || y >= height) continue;
    const uint8_t* src = bm.buffer + r * bm.pitch;
    for (int c = 0; c < int(bm.width); ++c) {
      int x = left + c;
      if (x < 0 || x >= CellFont::kWidth) continue;
      if (src[c >> 3] & (0x80 >> (c & 7))) rows[y] |= uint8_t(0x80 >> x);
    }
  }
  return true;
}

// A bitmap font through FreeType: one encoded in code page 437 itself, or a
// Unicode one whose glyphs are looked up by the characters' code points.
// found[b] tells which bytes it had.
bool LoadWithFreeType(const std::string& bytes, int height, CellFont* font, bool* found,
                      std::string* error) {
  const FreeTypeLibrary* api = LoadFreeTypeLibrary(error);
  if (!api) return false;
  FreeType ft{*api};
  if (api->FT_Init_FreeType(&ft.lib)) {
    *error = "FreeType cannot start";
    return false;
  }
  if (api->FT_New_Memory_Face(ft.lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                              FT_Long(bytes.size()), 0, &ft.face)) {
    *error = "not a font";
    return false;
  }
  FT_Face face = ft.face;
  int size = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i)
    if (face->available_sizes[i].width == CellFont::kWidth &&
        face->available_sizes[i].height == height)
      size = i;
  if (size < 0 || api->FT_Select_Size(face, size)) {
    *error = "not an 8x" + std::to_string(height) + " bitmap font";
    return false;
  }
  bool unicode = api->FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  if (!unicode && (face->num_charmaps == 0 || api->FT_Set_Charmap(face, face->charmaps[0]))) {
    *error = "it has no character map";
    return false;
  }
  int ascent = int(face->size->metrics.ascender >> 6);
  for (int b = 0; b < 256; ++b) {
    FT_ULong code = unicode ? FT_ULong(Cp437ToUnicode(uint8_t(b))) : FT_ULong(b);
    found[b] = Render(*api, face, code, ascent, height, font->glyphs[b]);
  }
  return true;
}

// Glyphs from the PSF fonts in order, the first that has a character giving it.
bool LoadFromPsf(const std::vector<std::string>& files, int height, CellFont* font, bool* found,
                 std::string* error) {
  for (const std::string& bytes : files) {
    PsfFont psf;
    if (!ParsePsf({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &psf, error))
      return false;
    if (psf.width != CellFont::kWidth || psf.height != height) {
      *error = "its glyphs are " + std::to_string(psf.width) + "x" + std::to_string(psf.height) +
               ", not 8x" + std::to_string(height);
      return false;
    }
    for (int b = 0; b < 256; ++b) {
      if (found[b]) continue;
      int glyph = PsfGlyph(psf, uint8_t(b));
      if (glyph < 0) continue;
      for (int y = 0; y < height; ++y) font->glyphs[b][y] = *psf.Row(glyph, y);
      found[b] = true;
    }
  }
  return true;
}

// What no font gave: the fallbacks, else the font's '?'.
bool Complete(CellFont* font, const bool* found, std::string* error) {
  uint8_t question[CellFont::kMaxHeight] = {};
  constexpr uint8_t kQuestion = '?';
  if (found[kQuestion]) std::memcpy(question, font->glyphs[kQuestion], sizeof question);
  for (int b = 0; b < 256; ++b) {
    if (AlwaysBlank(b)) {
      std::memset(font->glyphs[b], 0, sizeof font->glyphs[b]);
      continue;
    }
    if (found[b]) continue;
    bool fallback = false;
    for (const FallbackGlyph& f : kFallback16) {
      if (f.ch != b || font->height != 16) continue;
      std::memcpy(font->glyphs[b], f.rows, sizeof f.rows);
      fallback = true;
    }
    if (fallback) continue;
    font->missing.push_back(uint8_t(b));
    std::memcpy(font->glyphs[b], question, sizeof question);
  }
  if (font->missing.size() >= 253) {
    *error = "it has none of the characters of code page 437";
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const CellFont> LoadCellFonts(const std::vector<std::string>& paths, int height,
                                              std::string* error) {
  if (height < 1 || height > CellFont::kMaxHeight) {
    *error = "no font has cells of " + std::to_string(height) + " rows";
    return nullptr;
  }
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::string bytes;
    if (!ReadFontBytes(path, &bytes, error)) return nullptr;
    files.push_back(std::move(bytes));
  }
  auto font = std::make_shared<CellFont>();
  font->height = height;
  bool found[256] = {};
  bool loaded = IsPsf(files.front())
                    ? LoadFromPsf(files, height, font.get(), found, error)
                    : LoadWithFreeType(files.front(), height, font.get(), found, error);
  if (!loaded || !Complete(font.get(), found, error)) return nullptr;
  return font;
}

std::shared_ptr<const CellFont> LoadCellFont(const std::string& path, int height,
                                             std::string* error) {
  return LoadCellFonts({path}, height, error);
}

std::string GivenFontFile(const std::string& fontFile) {
  if (!fontFile.empty()) return fontFile;
  const char* chosen = std::getenv("TARNINST_FONT");
  return chosen && *chosen ? chosen : "";
}

std::shared_ptr<const CellFont> LoadGivenFont(PictureKind kind, const std::string& given,
                                              std::string* error) {
  std::string why;
  auto font = LoadCellFont(given, CellShapeOf(kind).height, &why);
  if (!font) *error = "the font " + given + " cannot be used for pictures of the screen: " + why;
  return font;
}

}  // namespace machine
