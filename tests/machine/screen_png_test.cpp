// Pictures of the screen: decoded again with libpng and compared, cell by
// cell, with the font's glyphs in the colours of the PC palette.
#include "machine/frontend/screen_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/frontend/font.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Pixels Decode(const std::string& path) {
  Pixels p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return p;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgb = std::move(buffer);
  return p;
}

// The palette written out again here, so that a wrong entry in the program's
// table shows.
constexpr uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

uint32_t At(const Pixels& p, int x, int y) {
  const uint8_t* px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
  return uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
}

class ScreenPng : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    font = CellFont::Default(&error);
    if (!font) GTEST_SKIP() << error;
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {
    uint8_t* cell = tm.m().video.MutableCells() + (row * 80 + col) * 2;
    cell[0] = ch;
    cell[1] = attr;
  }
  std::shared_ptr<const CellFont> font;
  TempDir dir;
  TestMachine tm{MachineConfig{}};
};

TEST_F(ScreenPng, EveryCellIsItsGlyphInItsColours) {
  struct Cell {
    int row, col;
    uint8_t ch, attr;
  };
  std::vector<Cell> cells = {{0, 0, 0xC9, 0x1F}, {0, 1, 0xCD, 0x1F}, {0, 2, 0xBB, 0x1F},
                             {1, 0, 0xBA, 0x1F}, {1, 2, 0xB3, 0x70}, {2, 0, 0xC8, 0x1F},
                             {2, 1, 0xC4, 0x1E}, {2, 2, 0xBC, 0x1F}, {3, 0, 0xDB, 0x0C},
                             {3, 1, 0xB0, 0x2A}, {4, 5, 'A', 0x07},  {4, 6, 'g', 0x4E},
                             {24, 79, 'Z', 0x3B}};
  // A blank in each background, blink shown as the bright background.
  for (int bg = 0; bg < 16; ++bg) cells.push_back({10, bg, ' ', uint8_t(bg << 4 | 0x0F)});
  // Bright foregrounds on black.
  for (int fg = 8; fg < 16; ++fg) cells.push_back({12, fg, 'X', uint8_t(fg)});
  for (const Cell& c : cells) Put(c.row, c.col, c.ch, c.attr);

  std::string path = dir.str() + "/screen.png", error;
  ASSERT_TRUE(WriteScreenPng(path, tm.m().video, *font, &error)) << error;
  Pixels p = Decode(path);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  for (const Cell& c : cells) {
    const uint8_t* glyph = font->Glyph(c.ch);
    uint32_t fg = kColours[c.attr & 15], bg = kColours[c.attr >> 4];
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (At(p, c.col * 8 + x, c.row * 16 + y) != ((glyph[y] & (0x80 >> x)) ? fg : bg)) ++wrong;
    EXPECT_EQ(wrong, 0) << "cell " << c.row << "," << c.col << " char " << int(c.ch) << " attr "
                        << int(c.attr);
  }
  // A cell nobody wrote: the blank of video memory at start.
  EXPECT_EQ(At(p, 40 * 8 + 3, 20 * 16 + 7), kColours[0]);
}

TEST(CellFontGlyphs, CodePage437ShapesAreTheFontsOwn) {
  std::string error;
  auto font = CellFont::Default(&error);
  if (!font) GTEST_SKIP() << error;
  EXPECT_EQ(font->Missing(), 0);
  auto rows = [&](uint8_t ch) {
    return std::vector<uint8_t>(font->Glyph(ch), font->Glyph(ch) + 16);
  };
  auto lit = [&](uint8_t ch) {
    int n = 0;
    for (uint8_t r : rows(ch)) n += __builtin_popcount(r);
    return n;
  };
  EXPECT_EQ(lit(0xDB), 128) << "the full block fills its cell";
  EXPECT_EQ(lit(' '), 0);
  EXPECT_EQ(lit(0x00), 0);
  // The double horizontal line spans the cell in two rows and nothing else.
  int full = 0;
  for (uint8_t r : rows(0xCD)) full += r == 0xFF;
  EXPECT_EQ(full, 2);
  EXPECT_EQ(lit(0xCD), 16);
  // Distinct characters have distinct glyphs.
  EXPECT_NE(rows('A'), rows('?'));
  EXPECT_NE(rows(0xC9), rows(0xBB));
  EXPECT_NE(rows(0x01), rows(0x02));
}

TEST(CellFontGlyphs, AFileThatIsNoBitmapFontIsRefused) {
  TempDir dir;
  dir.Write("not-a-font.pcf", "just some text\n");
  std::string error;
  EXPECT_EQ(CellFont::Load(dir.str() + "/not-a-font.pcf", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(CellFont::Load(dir.str() + "/missing.pcf.gz", &error), nullptr);
  // A bitmap font of another size.
  EXPECT_EQ(CellFont::Load("/usr/share/fonts/X11/misc/ter-u20n_ibm437.pcf.gz", &error), nullptr);
  EXPECT_NE(error.find("8x16"), std::string::npos) << error;
}

}  // namespace
}  // namespace machine
