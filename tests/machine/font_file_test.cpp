// Font files: PSF fonts read by hand (plain or gzip-compressed, with or
// without a Unicode table), and what is refused, never waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "machine/frontend/font.h"
#include "machine/frontend/psf_font.h"
#include "support/image_files.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;

// A glyph whose rows all hold its number, so each can be told apart.
std::string Glyph(int n, int height) { return std::string(size_t(height), char(n)); }

// PSF1 of 256 glyphs of height rows, without a table: glyph n is byte n.
std::string Psf1(int height) {
  std::string f = {0x36, 0x04, 0x00, char(height)};
  for (int n = 0; n < 256; ++n) f += Glyph(n, height);
  return f;
}

std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// PSF2 of three 8 x 16 glyphs with a Unicode table: glyph 1 is 'A', glyph 2
// the right-pointing triangle (U+25B6) and a sequence that is no character.
std::string Psf2() {
  std::string f = "\x72\xB5\x4A\x86";
  for (uint32_t v : {0u, 32u, 1u, 3u, 16u, 16u, 8u}) f += Le32(v);
  for (int n = 0; n < 3; ++n) f += Glyph(0x10 + n, 16);
  f += "\xFF";
  f += "A\xFE"
       "A\xCC\x81\xFF";
  f += "\xE2\x96\xB6\xFF";
  return f;
}

TEST(FontFiles, PsfGlyphsArePlacedByTheirCharacters) {
  TempDir dir;
  dir.Write("cp437.psf", Psf1(14));
  dir.Write("cp437.psf.gz", testing_support::GzipOf(Psf1(14)));
  for (const char* name : {"cp437.psf", "cp437.psf.gz"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto font = LoadCellFont(dir.str() + "/" + name, 14, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->Glyph('A')[13], 'A');
    EXPECT_EQ(font->Glyph(0xC9)[0], 0xC9);
    EXPECT_EQ(font->Glyph(0xFF)[0], 0) << "the no-break space is blank";
    EXPECT_TRUE(font->missing.empty());
  }
  dir.Write("unicode.psf", Psf2());
  std::string error;
  auto font = LoadCellFont(dir.str() + "/unicode.psf", 16, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->Glyph('A')[0], 0x11);
  EXPECT_EQ(font->Glyph(0x10)[0], 0x12) << "the triangle under its other code point";
  // All but NUL, the blanks, the two found and the two drawn by hand.
  EXPECT_EQ(font->missing.size(), 249u);
}

TEST(FontFiles, WhatIsNoUsableFontIsRefusedWithTheReason) {
  TempDir dir;
  dir.Write("short.psf", Psf1(16).substr(0, 1000));
  dir.Write("text.psf", "just some text\n");
  dir.Write("broken.psf.gz", testing_support::GzipOf(Psf1(16)).substr(0, 60));
  std::string bad = Psf2();
  bad[20] = 99;  // bytes a glyph does not match its size
  dir.Write("header.psf", bad);
  dir.Write("fourteen.psf", Psf1(14));
  ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"short.psf", "ends inside its glyphs"},
      {"text.psf", "not a font"},
      {"broken.psf.gz", "gzip"},
      {"header.psf", "header"},
      {"fourteen.psf", "8x14, not 8x16"},
      {"fifo", "not a regular file"},
      {"missing.psf", "No such file"},
      {".", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadCellFont(dir.str() + "/" + c.name, 16, &error), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(FontFiles, AGivenFontThatCannotBeUsedIsNamedNotAPackage) {
  TempDir dir;
  std::string error;
  EXPECT_EQ(PictureFont(PictureKind::kVga, dir.str() + "/none.psf", &error), nullptr);
  EXPECT_NE(error.find(dir.str() + "/none.psf"), std::string::npos) << error;
  EXPECT_EQ(error.find("install"), std::string::npos) << error;
  EXPECT_EQ(PictureFontLack(PictureKind::kVga, dir.str() + "/none.psf"),
            "the font " + dir.str() + "/none.psf cannot be used");
}

TEST(PsfParser, TheUnicodeTableSkipsSequences) {
  std::string bytes = Psf2();
  PsfFont font;
  std::string error;
  ASSERT_TRUE(
      ParsePsf({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &font, &error))
      << error;
  EXPECT_EQ(font.glyphCount, 3);
  EXPECT_EQ(font.GlyphOf(U'A'), 1);
  EXPECT_EQ(font.GlyphOf(U'\u25B6'), 2);
  EXPECT_EQ(font.GlyphOf(U'\u0301'), -1) << "a combining accent in a sequence";
}

}  // namespace
}  // namespace machine
