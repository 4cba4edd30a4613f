#include "machine/frontend/screen_file.h"

#include <array>
#include <cstring>

#include "machine/cp437.h"
#include "machine/frontend/utf8.h"

namespace machine {

namespace {

// The UTF-8 form of every code page 437 byte, at most 3 bytes each: a key
// script's expect reads the whole screen at every key wait.
struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};

const std::array<Utf8Glyph, 256>& Utf8Glyphs() {
  static const std::array<Utf8Glyph, 256> glyphs = [] {
    std::array<Utf8Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(&s, Cp437ToUnicode(uint8_t(b)));
      std::memcpy(t[size_t(b)].bytes, s.data(), s.size());
      t[size_t(b)].size = uint8_t(s.size());
    }
    return t;
  }();
  return glyphs;
}

}  // namespace

std::string ScreenText(const Video& video, bool attrs, const std::string* status) {
  const std::array<Utf8Glyph, 256>& glyphs = Utf8Glyphs();
  const uint8_t* cells = video.Cells();
  int cols = video.Columns();
  std::string out;
  out.reserve(Video::kRows * 81 + (attrs ? 3 + Video::kRows * 161 : 0));
  for (int row = 0; row < Video::kRows; ++row) {
    char line[80 * 3];
    size_t used = 0, kept = 0;  // kept: up to the last non-blank
    for (int col = 0; col < 80; ++col) {
      uint8_t ch = col < cols ? cells[(row * cols + col) * 2] : ' ';
      const Utf8Glyph& g = glyphs[ch];
      std::memcpy(line + used, g.bytes, 3);
      used += g.size;
      if (g.size != 1 || g.bytes[0] != ' ') kept = used;  // 00h shows as a blank too
    }
    out.append(line, kept);
    out += '\n';
  }
  if (status) {
    std::string shown;
    for (char32_t ch : ShownCharacters(*status)) AppendUtf8(&shown, ch);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    out += shown + '\n';
  }
  if (attrs) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "--\n";
    for (int row = 0; row < Video::kRows; ++row) {
      for (int col = 0; col < 80; ++col) {
        uint8_t a = col < cols ? cells[(row * cols + col) * 2 + 1] : 0x07;
        out += kHex[a >> 4];
        out += kHex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace machine
