// Writes the fonts the web build embeds, as a C++ source: the fonts the
// native build draws each picture kind with (web_fonts.h), so that the page's
// canvas and a native PNG screen agree pixel for pixel.
#include <cstdio>
#include <string>

#include "machine/exit_status.h"
#include "machine/frontend/font.h"
#include "machine/frontend/web_fonts.h"
#include "machine/output_files.h"

namespace {

// The entries of the written table follow this order. The assertion below compares only the number
// of kinds, not their order.
constexpr machine::PictureKind kKinds[] = {machine::PictureKind::kVga, machine::PictureKind::kMda,
                                           machine::PictureKind::kCga,
                                           machine::PictureKind::kPlain};
static_assert(sizeof kKinds / sizeof kKinds[0] == machine::kWebFontCount);

// Appends the bytes as a braced list of decimal numbers, such as {0,24,255}; with n at 0 it is
// just {}.
void Bytes(std::string* out, const uint8_t* bytes, size_t n) {
  *out += "{";
  for (size_t i = 0; i < n; ++i) *out += (i ? "," : "") + std::to_string(bytes[i]);
  *out += "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarn_font_table OUTPUT.cpp\n");
    return machine::kExitBadSetup;
  }
  std::string out =
      "// Written by tarn_font_table from the native build's fonts.\n"
      "#include \"machine/frontend/web_fonts.h\"\n\n"
      "namespace machine {\n\nconst WebFontTable kWebFonts[kWebFontCount] = {\n";
  // The whole source is built in memory first, so a font that fails to load ends the run before
  // the output file is written.
  for (machine::PictureKind kind : kKinds) {
    std::string error;
    auto font = machine::PictureFont(kind, "", &error);
    if (!font) {
      std::fprintf(stderr, "tarn_font_table: %s\n", error.c_str());
      return machine::kExitBadSetup;
    }
    out += "    {" + std::to_string(font->height) + ", {";
    for (int b = 0; b < 256; ++b) {
      if (b) out += ",";
      // Each glyph is written at the full kMaxHeight, whatever the font's height, so Glyph must
      // give that many readable bytes.
      Bytes(&out, font->Glyph(uint8_t(b)), machine::CellFont::kMaxHeight);
    }
    // The count goes ahead of the list it belongs to.
    out += "}, " + std::to_string(font->missing.size()) + ", ";
    Bytes(&out, font->missing.data(), font->missing.size());
    out += "},\n";
  }
  out += "};\n\n}  // namespace machine\n";
  machine::OutputResult written = machine::WriteOutputFile(argv[1], out, "the font tables");
  if (!written.ok()) {
    std::fprintf(stderr, "tarn_font_table: %s\n", written.message().c_str());
    // A failed write has its own exit status, apart from a wrong call or a font that did not load.
    return machine::kExitOutputFailed;
  }
  return 0;
}
