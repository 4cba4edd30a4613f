// Pictures of the screen in each adapter's raster, decoded again with libpng
// and compared pixel by pixel with the font's glyphs in the attribute's colours.
#include "machine/frontend/screen_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/frontend/font.h"
#include "support/picture_files.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::PngFile;
using testing_support::ReadPng;
using testing_support::TempDir;

// The palettes written out again here, so that a wrong entry in the
// program's tables shows.
constexpr uint32_t kPc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr uint32_t kGreenNormal = 0x22AA44, kGreenBright = 0x33FF66;

struct Cell {
  int row, col;
  uint8_t ch, attr;
  // How the MDA shows it: palette indexes 0, 7 or 15 and the underline.
  int mdaFg, mdaBg;
  bool underline;
};

std::vector<Cell> Cells() {
  std::vector<Cell> cells = {
      // Line characters: C0h-DFh fill the ninth column, the others leave it blank.
      {0, 0, 0xC9, 0x1F, 15, 0, false},
      {0, 1, 0xCD, 0x1F, 15, 0, false},
      {1, 0, 0xBA, 0x1F, 15, 0, false},
      {1, 2, 0xB3, 0x70, 0, 7, false},
      {2, 1, 0xC4, 0x1E, 15, 0, false},
      {3, 0, 0xDB, 0x0C, 15, 0, false},
      {3, 1, 0xB0, 0x2A, 15, 0, false},
      {4, 5, 'A', 0x07, 7, 0, false},
      {4, 6, 'g', 0x4E, 15, 0, false},
      // The MDA's own: underline, bright underline, hidden, reverse on bright.
      {5, 0, 'u', 0x01, 7, 0, true},
      {5, 1, 'U', 0x09, 15, 0, true},
      {5, 2, 'h', 0x00, 0, 0, false},
      {5, 3, 'h', 0x08, 0, 0, false},
      {5, 4, 'R', 0xF0, 0, 15, false},
      // Blinking foregrounds stand still on the bright background.
      {6, 0, 'B', 0x87, 7, 0, false},
      {6, 1, 'B', 0x9E, 15, 0, false},
      {24, 79, 'Z', 0x3B, 15, 0, false},
  };
  // A blank in each background, blink shown as the bright background.
  for (int bg = 0; bg < 16; ++bg)
    cells.push_back({10, bg, ' ', uint8_t(bg << 4 | 0x0F), 15, 0, false});
  // Bright foregrounds on black.
  for (int fg = 8; fg < 16; ++fg)
    cells.push_back({12, fg, 'X', uint8_t(fg), fg == 8 ? 0 : 15, 0, fg == 9});
  return cells;
}

ScreenGrid GridWith(const std::vector<Cell>& cells) {
  ScreenGrid grid;
  for (const Cell& c : cells) grid.cells[c.row][c.col] = {c.ch, c.attr};
  const char word[] = "HELLO";
  for (int i = 0; i < 5; ++i) grid.cells[7][10 + i] = {uint8_t(word[i]), 0x07};
  return grid;
}

struct Kind {
  const char* name;
  PictureKind kind;
  int width, height;  // of a cell
  bool ninth;
  uint32_t physX, physY;
};

constexpr Kind kKinds[] = {
    {"color", PictureKind::kVga, 9, 16, true, 27, 20},
    {"mono", PictureKind::kMda, 9, 14, true, 54, 35},
    {"cga", PictureKind::kCga, 8, 8, false, 12, 5},
    {"plain", PictureKind::kPlain, 8, 16, false, 0, 0},
};

class ScreenPicture : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    std::string error;
    font = PictureFont(GetParam().kind, "", &error);
    if (!font) GTEST_SKIP() << error;
  }
  PngFile Write(const ScreenGrid& grid, int scale) {
    PictureOptions options;
    options.kind = GetParam().kind;
    options.scale = scale;
    std::string path = dir.str() + "/screen.png", error;
    EXPECT_TRUE(WriteScreenPicture(path, grid, options, *font, &error)) << error;
    return ReadPng(path);
  }
  // The colour cell c shows at (x, y) of its cell.
  uint32_t Expected(const Cell& c, int x, int y) const {
    const Kind& k = GetParam();
    const uint8_t* glyph = font->Glyph(c.ch);
    bool lit = x < 8 ? (glyph[y] & (0x80 >> x)) != 0
                     : k.ninth && c.ch >= 0xC0 && c.ch <= 0xDF && (glyph[y] & 1);
    if (k.kind != PictureKind::kMda) return kPc[lit ? c.attr & 15 : c.attr >> 4];
    if (c.underline && y == k.height - 1) lit = true;
    int index = lit ? c.mdaFg : c.mdaBg;
    return index == 0 ? 0 : index == 7 ? kGreenNormal : kGreenBright;
  }
  std::shared_ptr<const CellFont> font;
  TempDir dir;
};

TEST_P(ScreenPicture, EveryCellIsItsGlyphInItsColoursTheNinthColumnIncluded) {
  const Kind& k = GetParam();
  std::vector<Cell> cells = Cells();
  PngFile png = Write(GridWith(cells), 1);
  ASSERT_TRUE(png.read);
  ASSERT_EQ(png.picture.width, 80 * k.width);
  ASSERT_EQ(png.picture.height, 25 * k.height);
  for (const Cell& c : cells) {
    int wrong = 0;
    for (int y = 0; y < k.height; ++y)
      for (int x = 0; x < k.width; ++x)
        wrong += png.picture.At(c.col * k.width + x, c.row * k.height + y) != Expected(c, x, y);
    EXPECT_EQ(wrong, 0) << "cell " << c.row << "," << c.col << " char " << int(c.ch) << " attr "
                        << int(c.attr);
  }
  // The pixel shape of the 4:3 monitor, and the text to find the picture by.
  EXPECT_EQ(png.physX, k.physX);
  EXPECT_EQ(png.physY, k.physY);
  EXPECT_NE(png.text.find("\n          HELLO\n"), std::string::npos);
}

TEST_P(ScreenPicture, AScaledPictureRepeatsEachPixel) {
  const Kind& k = GetParam();
  ScreenGrid grid = GridWith(Cells());
  PngFile one = Write(grid, 1);
  for (int n : {2, 4}) {
    SCOPED_TRACE(n);
    PngFile scaled = Write(grid, n);
    ASSERT_EQ(scaled.picture.width, 80 * k.width * n);
    ASSERT_EQ(scaled.picture.height, 25 * k.height * n);
    EXPECT_EQ(scaled.physX, k.physX);
    int wrong = 0;
    for (int y = 0; y < scaled.picture.height; y += 3)
      for (int x = 0; x < scaled.picture.width; x += 5)
        wrong += scaled.picture.At(x, y) != one.picture.At(x / n, y / n);
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScreenPicture, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenPictureColours, TheMonoPhosphorsAreTheirOwnColours) {
  struct Case {
    Phosphor phosphor;
    uint32_t normal, bright;
  };
  const Case cases[] = {{Phosphor::kGreen, kGreenNormal, kGreenBright},
                        {Phosphor::kAmber, 0xAA7500, 0xFFB000},
                        {Phosphor::kWhite, 0xAAAAAA, 0xFFFFFF}};
  for (const Case& c : cases) {
    auto palette = PicturePalette(PictureKind::kMda, c.phosphor);
    auto rgb = [&](int i) {
      return uint32_t(palette[size_t(i)].r) << 16 | uint32_t(palette[size_t(i)].g) << 8 |
             palette[size_t(i)].b;
    };
    EXPECT_EQ(rgb(0), 0u);
    EXPECT_EQ(rgb(7), c.normal);
    EXPECT_EQ(rgb(15), c.bright);
  }
}

// The distribution's console fonts lack a few characters of code page 437 at
// 14 and 8 rows; they are drawn as the font's '?'.
TEST(PictureFonts, EachKindHasItsFontAndNamesWhatItLacks) {
  struct Case {
    PictureKind kind;
    int height;
    std::vector<uint8_t> lacks;
  };
  const std::vector<uint8_t> peseta_notSign_infinity_intersection_identical = {0x9E, 0xA9, 0xEC,
                                                                               0xEF, 0xF0};
  const Case cases[] = {{PictureKind::kVga, 16, {}},
                        {PictureKind::kMda, 14, peseta_notSign_infinity_intersection_identical},
                        {PictureKind::kCga, 8, peseta_notSign_infinity_intersection_identical},
                        {PictureKind::kPlain, 16, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    std::string error;
    auto font = PictureFont(c.kind, "", &error);
    if (!font) GTEST_SKIP() << error;
    EXPECT_EQ(font->height, c.height);
    EXPECT_EQ(font->missing, c.lacks);
    auto rows = [&](uint8_t ch) {
      return std::vector<uint8_t>(font->Glyph(ch), font->Glyph(ch) + font->height);
    };
    auto lit = [&](uint8_t ch) {
      int n = 0;
      for (uint8_t r : rows(ch)) n += __builtin_popcount(r);
      return n;
    };
    EXPECT_EQ(lit(0xDB), 8 * c.height) << "the full block fills its cell";
    EXPECT_EQ(lit(' '), 0);
    EXPECT_EQ(lit(0x00), 0);
    EXPECT_EQ(lit(0xFF), 0);
    // The double horizontal line spans the cell in two rows.
    int full = 0;
    for (uint8_t r : rows(0xCD)) full += r == 0xFF;
    EXPECT_EQ(full, 2);
    EXPECT_NE(rows('A'), rows('?'));
    EXPECT_NE(rows(0xC9), rows(0xBB));
    EXPECT_NE(rows(0x01), rows(0x02));
    EXPECT_NE(rows(0x10), rows('?'));
  }
}

}  // namespace
}  // namespace machine
