#include "machine/frontend/screen_png.h"

#include <csetjmp>
#include <cstdio>

#include "machine/frontend/pc_palette.h"
#include "machine/frontend/png_library.h"
#include "machine/frontend/screen_cells.h"
#include "machine/output_files.h"

namespace machine {

std::vector<uint8_t> ScreenPixels(const Video& video, const CellFont& font) {
  std::vector<uint8_t> px(size_t(kPictureWidth) * kPictureHeight);
  for (int row = 0; row < Video::kRows; ++row) {
    for (int col = 0; col < kShownColumns; ++col) {
      ScreenCell cell = CellAt(video, row, col);
      int fg, bg;
      CellColours(video.display(), cell.attr, &fg, &bg);
      const uint8_t* glyph = font.Glyph(cell.ch);
      for (int y = 0; y < CellFont::kHeight; ++y) {
        uint8_t* p = &px[size_t(row * CellFont::kHeight + y) * kPictureWidth +
                         size_t(col) * CellFont::kWidth];
        for (int x = 0; x < CellFont::kWidth; ++x)
          p[x] = uint8_t((glyph[y] & (0x80 >> x)) ? fg : bg);
      }
    }
  }
  return px;
}

namespace {

// libpng reports errors by longjmp, so nothing here has a destructor to skip;
// packed is room for one row.
bool Encode(const PngLibrary& api, png_structp png, png_infop info, std::FILE* f,
            const std::vector<uint8_t>& px, uint8_t* packed) {
  // What png_jmpbuf() expands to, through the loaded library.
  if (setjmp(*api.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  api.png_init_io(png, f);
  api.png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 4, PNG_COLOR_TYPE_PALETTE,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {kPcPalette[i].r, kPcPalette[i].g, kPcPalette[i].b};
  api.png_set_PLTE(png, info, palette, 16);
  // Flat colours gain nothing from filters.
  api.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  api.png_write_info(png, info);
  // Two pixels a byte, the left one in the high half.
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* row = &px[size_t(y) * kPictureWidth];
    for (int x = 0; x < kPictureWidth; x += 2) packed[x / 2] = uint8_t(row[x] << 4 | row[x + 1]);
    api.png_write_row(png, packed);
  }
  api.png_write_end(png, info);
  return true;
}

}  // namespace

bool CanWritePng(std::string* error) {
  std::string why;
  if (LoadPngLibrary(&why)) return true;
  *error = "pictures of the screen need libpng: " + why;
  return false;
}

bool WriteScreenPng(const std::string& path, const Video& video, const CellFont& font,
                    std::string* error) {
  const PngLibrary* api = LoadPngLibrary(error);
  if (!api) {
    *error = "cannot write the screen file " + path + ": " + *error;
    return false;
  }
  std::vector<uint8_t> px = ScreenPixels(video, font);
  OutputFile out;
  OutputResult opened = out.Open(path, "the screen file");
  if (!opened.ok()) {
    *error = opened.message();
    return false;
  }
  std::FILE* f = out.Stream();
  png_structp png = api->png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? api->png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> packed(kPictureWidth / 2);
  bool good = f && info && Encode(*api, png, info, f, px, packed.data());
  api->png_destroy_write_struct(&png, &info);
  if (!good) {
    *error = "cannot write the screen file " + path + ": the picture could not be made";
    return false;
  }
  OutputResult written = out.Commit();
  if (!written.ok()) *error = written.message();
  return written.ok();
}

}  // namespace machine
