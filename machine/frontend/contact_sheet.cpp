/*
 * Draws screens into one raster of colour numbers. SheetLayoutOf fixes the grid and the sheet's
 * size, Thumbnail halves each picture, and DrawContactSheet copies it to its cell and adds the
 * frame and two caption lines. The drawing helpers rely on the layout to keep them inside the
 * sheet, so a change to the cell size has to be made in ThumbX, ThumbY and the total width and
 * height together.
 */
#include "machine/frontend/contact_sheet.h"

#include <cstdio>

#include "machine/cp437.h"
#include "machine/frontend/utf8.h"

namespace machine {
namespace {

constexpr uint8_t kFrameColour = 8;
constexpr uint8_t kFirstLineColour = 15;
constexpr uint8_t kSecondLineColour = 7;

void DrawText(Raster* r, int x, int y, const std::string& utf8, int chars, uint8_t colour,
              const CellFont& font) {
  std::u32string text = ShownCharacters(utf8);
  for (int i = 0; i < chars && size_t(i) < text.size(); ++i) {
    const uint8_t* glyph = font.Glyph(UnicodeToCp437(text[size_t(i)]));
    // One byte per glyph row, the leftmost pixel in the top bit; clear bits leave the background
    // as it is.
    for (int gy = 0; gy < font.height; ++gy)
      for (int gx = 0; gx < CellFont::kWidth; ++gx)
        if (glyph[gy] & (0x80 >> gx))
          r->pixels[size_t(y + gy) * size_t(r->width) + size_t(x + i * 8 + gx)] = colour;
  }
}

// x and y name the picture's corner, not the frame's: the lines run one pixel outside it, so x and
// y must be at least 1.
void DrawFrame(Raster* r, int x, int y, int width, int height) {
  for (int i = -1; i <= width; ++i) {
    r->pixels[size_t(y - 1) * size_t(r->width) + size_t(x + i)] = kFrameColour;
    r->pixels[size_t(y + height) * size_t(r->width) + size_t(x + i)] = kFrameColour;
  }
  for (int j = 0; j < height; ++j) {
    r->pixels[size_t(y + j) * size_t(r->width) + size_t(x - 1)] = kFrameColour;
    r->pixels[size_t(y + j) * size_t(r->width) + size_t(x + width)] = kFrameColour;
  }
}

}  // namespace

std::vector<std::string> CaptionLines(const SheetCaption& caption) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", caption.number);
  std::string first = number;
  if (!caption.keys.empty()) first += "  " + caption.keys;
  // Two lines even without a disk, as the sheet reads both.
  return {first, caption.disk};
}

int SheetLayout::ThumbX(int i) const {
  // With thumbnails 320 wide a cell takes 320 + 2 + 8 = 330, so picture 5 of a four-column grid
  // starts at 9 + 330 = 339.
  return kMargin + 1 + (i % columns) * (thumbWidth + 2 + kMargin);
}

int SheetLayout::ThumbY(int i) const {
  return kMargin + 1 + (i / columns) * (thumbHeight + 2 + 2 * lineHeight + kMargin);
}

SheetLayout SheetLayoutOf(int count, int pictureWidth, int pictureHeight, int fontHeight) {
  SheetLayout l;
  l.columns = count < SheetLayout::kColumns ? (count < 1 ? 1 : count) : SheetLayout::kColumns;
  // Rounds up: 5 pictures in 4 columns give (5 + 3) / 4 = 2 rows. No pictures give 0, which the
  // next line raises to 1.
  l.rows = (count + l.columns - 1) / l.columns;
  if (l.rows < 1) l.rows = 1;
  l.thumbWidth = pictureWidth / 2;
  l.thumbHeight = pictureHeight / 2;
  l.lineHeight = fontHeight;
  l.width = SheetLayout::kMargin + l.columns * (l.thumbWidth + 2 + SheetLayout::kMargin);
  l.height =
      SheetLayout::kMargin + l.rows * (l.thumbHeight + 2 + 2 * fontHeight + SheetLayout::kMargin);
  return l;
}

Raster Thumbnail(const Raster& picture) {
  Raster t;
  // An odd last column or row is dropped, which keeps 2 * x + 1 within the picture.
  t.width = picture.width / 2;
  t.height = picture.height / 2;
  t.pixels.resize(size_t(t.width) * size_t(t.height));
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      uint8_t block[4] = {picture.At(2 * x, 2 * y), picture.At(2 * x + 1, 2 * y),
                          picture.At(2 * x, 2 * y + 1), picture.At(2 * x + 1, 2 * y + 1)};
      // 5 is more than a block can count, so the first pixel is taken at once. Of 7 7 7 0 the
      // counts are 3 3 3 1 and 0 wins; 7 0 0 7 ties and stays 7.
      int best = 0, bestCount = 5;
      for (int i = 0; i < 4; ++i) {
        int n = 0;
        for (uint8_t c : block) n += c == block[i];
        if (n < bestCount) {
          best = i;
          bestCount = n;
        }
      }
      t.pixels[size_t(y) * size_t(t.width) + size_t(x)] = block[best];
    }
  }
  return t;
}

Raster DrawContactSheet(const std::vector<Raster>& pictures,
                        const std::vector<SheetCaption>& captions, const CellFont& font) {
  int w = pictures.empty() ? 0 : pictures[0].width, h = pictures.empty() ? 0 : pictures[0].height;
  SheetLayout l = SheetLayoutOf(int(pictures.size()), w, h, font.height);
  Raster sheet;
  sheet.width = l.width;
  sheet.height = l.height;
  sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 0);
  for (size_t i = 0; i < pictures.size(); ++i) {
    // A picture of another size leaves its cell blank, and the later ones keep their places and
    // captions.
    if (pictures[i].width != w || pictures[i].height != h) continue;
    int x = l.ThumbX(int(i)), y = l.ThumbY(int(i));
    Raster thumb = Thumbnail(pictures[i]);
    for (int ty = 0; ty < thumb.height; ++ty)
      for (int tx = 0; tx < thumb.width; ++tx)
        sheet.pixels[size_t(y + ty) * size_t(sheet.width) + size_t(x + tx)] = thumb.At(tx, ty);
    DrawFrame(&sheet, x, y, thumb.width, thumb.height);
    if (i >= captions.size()) continue;
    std::vector<std::string> lines = CaptionLines(captions[i]);
    int cy = l.CaptionY(int(i));
    DrawText(&sheet, x, cy, lines[0], l.CaptionChars(), kFirstLineColour, font);
    DrawText(&sheet, x, cy + l.lineHeight, lines[1], l.CaptionChars(), kSecondLineColour, font);
  }
  return sheet;
}

}  // namespace machine
