/*
 * Checks how characters of code page 437 are shown in UTF-8, in the terminal's line-drawing set
 * and in plain ASCII. Bytes go through Cp437ToUnicode and then GlyphFor; ChosenCharset is tested
 * apart, with codeset names given as text.
 */
#include "machine/frontend/terminal_glyphs.h"

#include <gtest/gtest.h>

#include "machine/cp437.h"

namespace machine {
namespace {

TEST(TerminalGlyphs, EachCharsetShowsCodePage437) {
  struct Case {
    uint8_t byte;
    TerminalGlyph utf8, acs, ascii;
  };
  // With lineDrawing set, ch is a VT100 line-drawing code and not a letter: l is a corner, q a
  // horizontal line, x a vertical one. That set has no double lines, so 0xC9 and 0xCD fall back to
  // single ones. Accented letters lose their accent in both sets.
  const Case cases[] = {
      {'A', {U'A', false}, {U'A', false}, {U'A', false}},
      {0xC9, {U'\u2554', false}, {U'l', true}, {U'+', false}},
      {0xCD, {U'\u2550', false}, {U'q', true}, {U'=', false}},
      {0xB3, {U'\u2502', false}, {U'x', true}, {U'|', false}},
      {0xC5, {U'\u253C', false}, {U'n', true}, {U'+', false}},
      {0xB1, {U'\u2592', false}, {U'a', true}, {U'#', false}},
      {0xDB, {U'\u2588', false}, {U'0', true}, {U'#', false}},
      {0xF8, {U'\u00B0', false}, {U'f', true}, {U'o', false}},
      {0x82, {U'\u00E9', false}, {U'e', false}, {U'e', false}},
      {0x1B, {U'\u2190', false}, {U',', true}, {U'<', false}},
      {0x0D, {U'\u266A', false}, {U'd', false}, {U'd', false}},
  };
  for (const Case& c : cases) {
    // Cast to int, since a uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.byte));
    char32_t cp = Cp437ToUnicode(c.byte);
    for (auto [charset, want] : {std::pair{Charset::kUtf8, c.utf8}, std::pair{Charset::kAcs, c.acs},
                                 std::pair{Charset::kAscii, c.ascii}}) {
      TerminalGlyph got = GlyphFor(cp, charset);
      EXPECT_EQ(got.ch, want.ch) << int(charset);
      EXPECT_EQ(got.lineDrawing, want.lineDrawing) << int(charset);
    }
  }
}

TEST(TerminalGlyphs, OutsideUtf8EveryByteBecomesPrintableAscii) {
  for (Charset charset : {Charset::kAcs, Charset::kAscii}) {
    for (int b = 0; b < 256; ++b) {
      TerminalGlyph g = GlyphFor(Cp437ToUnicode(uint8_t(b)), charset);
      EXPECT_TRUE(g.ch >= 0x20 && g.ch < 0x7F) << b;
      // Only '?' and its inverted form look like '?'.
      if (b != '?' && b != 0xA8) {
        EXPECT_NE(g.ch, U'?') << "byte " << b << " has a likeness";
      }
    }
  }
  // The euro sign is not in code page 437 and shows the fallback.
  EXPECT_EQ(GlyphFor(U'\u20AC', Charset::kAscii).ch, U'?');
}

// An explicit charset wins over the locale. With kAuto a codeset other than UTF-8, or none at all,
// gives line drawing, not ASCII.
TEST(TerminalGlyphs, TheLocaleChoosesWhenNothingIsAsked) {
  EXPECT_EQ(ChosenCharset(Charset::kAuto, "UTF-8"), Charset::kUtf8);
  EXPECT_EQ(ChosenCharset(Charset::kAuto, "ANSI_X3.4-1968"), Charset::kAcs);
  EXPECT_EQ(ChosenCharset(Charset::kAuto, nullptr), Charset::kAcs);
  EXPECT_EQ(ChosenCharset(Charset::kAscii, "UTF-8"), Charset::kAscii);
  EXPECT_EQ(ChosenCharset(Charset::kUtf8, "ISO-8859-1"), Charset::kUtf8);
}

}  // namespace
}  // namespace machine
