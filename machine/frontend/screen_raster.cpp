/*
 * Draws a grid of text cells as palette indexes and supplies the colours and pixel shape that go
 * with them. DrawScreen takes each cell's colours from LookOf and its dots from the font, and
 * fills the cell row by row. The indexes mean something only with PicturePalette of the same kind:
 * the MDA's look uses just 0, 7 and 15, which that palette turns into shades of the phosphor.
 */
#include "machine/frontend/screen_raster.h"

namespace machine {
namespace {

struct CellLook {
  int fg;
  int bg;
  bool underline;
};

// The MDA decodes only these: background and foreground bits 000 hide the
// cell, background 111 on foreground 000 is reverse, foreground 001 is
// underlined, and bit 3 brightens the foreground.
CellLook MdaLook(uint8_t attr) {
  int fore = attr & 7, back = (attr >> 4) & 7;
  bool brightBack = attr & 0x80;
  if (fore == 0 && back == 0) return {0, 0, false};
  if (fore == 0 && back == 7) return {0, brightBack ? 15 : 7, false};
  // Any other background shows as black: 17h is colour 7 on 0, and 09h is underlined in 15.
  return {attr & 8 ? 15 : 7, 0, fore == 1};
}

CellLook LookOf(PictureKind kind, Display display, uint8_t attr) {
  if (kind == PictureKind::kMda) return MdaLook(attr);
  // The whole high half is the background, so 1Eh is 14 on 1 and 9Eh is 14 on 9.
  CellLook look{attr & 15, attr >> 4, false};
  if (kind == PictureKind::kPlain) CellColours(display, attr, &look.fg, &look.bg);
  return look;
}

bool IsLineCharacter(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

}  // namespace

Raster DrawScreen(const ScreenGrid& grid, PictureKind kind, const CellFont& font) {
  CellShape cell = CellShapeOf(kind);
  Raster r;
  r.width = ScreenGrid::kColumns * cell.width;
  r.height = grid.rows * cell.height;
  r.pixels.assign(size_t(r.width) * size_t(r.height), 0);
  // A shorter font leaves the cell's lower rows in the background colour, and a taller one is cut
  // off, so no row is read past the glyph.
  int glyphRows = font.height < cell.height ? font.height : cell.height;
  for (int row = 0; row < grid.rows; ++row) {
    for (int col = 0; col < ScreenGrid::kColumns; ++col) {
      ScreenCell c = grid.cells[row][col];
      CellLook look = LookOf(kind, grid.display, c.attr);
      const uint8_t* glyph = font.Glyph(c.ch);
      bool ninth = cell.ninthColumn && IsLineCharacter(c.ch);
      for (int y = 0; y < cell.height; ++y) {
        // Rows below the glyph are blank. A row of 1Fh becomes 3Fh in a line character with a
        // ninth column, and 3Eh otherwise.
        unsigned bits = y < glyphRows ? glyph[y] : 0;
        // Eight columns and, shifted in below them, the ninth.
        bits = bits << 1 | (ninth ? bits & 1 : 0);
        if (look.underline && y == cell.height - 1) bits = 0x1FF;
        uint8_t* p = &r.pixels[size_t(row * cell.height + y) * size_t(r.width) +
                               size_t(col) * size_t(cell.width)];
        // Bit 8 is the leftmost column; a cell 8 wide stops before bit 0, the ninth.
        for (int x = 0; x < cell.width; ++x)
          p[x] = uint8_t(bits & (0x100u >> x) ? look.fg : look.bg);
      }
    }
  }
  return r;
}

std::array<Rgb, 16> PicturePalette(PictureKind kind, Phosphor phosphor) {
  std::array<Rgb, 16> palette;
  for (int i = 0; i < 16; ++i) palette[size_t(i)] = kPcPalette[i];
  if (kind != PictureKind::kMda) return palette;
  // Indexed by Phosphor, so the order must be the enum's.
  static constexpr Rgb kBright[] = {{0x33, 0xFF, 0x66}, {0xFF, 0xB0, 0x00}, {0xFF, 0xFF, 0xFF}};
  Rgb full = kBright[int(phosphor)];
  auto shade = [&full](int n) {
    return Rgb{uint8_t(full.r * n / 3), uint8_t(full.g * n / 3), uint8_t(full.b * n / 3)};
  };
  // Two thirds is the normal brightness: a full channel of 255 gives 170, the dim third 85.
  for (int i = 0; i < 16; ++i) palette[size_t(i)] = shade(2);
  palette[0] = shade(0);
  palette[8] = shade(1);
  palette[15] = shade(3);
  return palette;
}

PixelAspect PixelAspectOf(PictureKind kind) {
  // A pixel's width against its height is (4 / width) / (3 / height); the
  // pixels per unit are the other way round.
  switch (kind) {
    case PictureKind::kVga:
      // (4 / 720) / (3 / 400) is 20 / 27, turned round to 27 across and 20 down.
      return {27, 20};  // 720 x 400
    case PictureKind::kMda:
      return {54, 35};  // 720 x 350
    case PictureKind::kCga:
      return {12, 5};  // 640 x 200
    case PictureKind::kPlain:
      break;
  }
  return {};
}

// For rasters that must be enlarged before they are written, as the GIF's are; Encode repeats a
// PNG's pixels itself.
Raster Scaled(const Raster& raster, int n) {
  if (n <= 1) return raster;
  Raster out;
  out.width = raster.width * n;
  out.height = raster.height * n;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* src = &raster.pixels[size_t(y / n) * size_t(raster.width)];
    uint8_t* dst = &out.pixels[size_t(y) * size_t(out.width)];
    for (int x = 0; x < out.width; ++x) dst[x] = src[x / n];
  }
  return out;
}

}  // namespace machine
