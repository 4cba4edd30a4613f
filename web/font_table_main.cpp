// Writes the glyph table the web build draws its pictures with: the 256
// glyphs of the font the native PNG screens use, 16 rows each, so that the
// page's canvas and a PNG screen agree pixel for pixel.
#include <cstdio>
#include <string>

#include "machine/exit_status.h"
#include "machine/frontend/font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarn_font_table OUTPUT\n");
    return machine::kExitBadSetup;
  }
  std::string error;
  auto font = machine::CellFont::Default(&error);
  if (!font) {
    std::fprintf(stderr, "tarn_font_table: %s\n", error.c_str());
    return machine::kExitBadSetup;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  bool ok = out != nullptr;
  for (int b = 0; ok && b < 256; ++b)
    ok = std::fwrite(font->Glyph(uint8_t(b)), machine::CellFont::kHeight, 1, out) == 1;
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::perror(argv[1]);
    return machine::kExitOutputFailed;
  }
  return 0;
}
