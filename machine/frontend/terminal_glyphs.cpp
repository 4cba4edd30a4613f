/*
 * Turns the Unicode value of one PC screen character into something the terminal can display, and
 * settles which charset a run uses. ChosenCharset turns the configured setting and the locale's
 * code set into a definite charset, and GlyphFor then answers for one character at a time from a
 * fixed table. Nothing is kept between calls, so the results depend on the arguments alone.
 */
#include "machine/frontend/terminal_glyphs.h"

#include <cstring>

namespace machine {
namespace {

// One table row: a character with its two substitutes. Every row has an ASCII form, so a character
// found here always has something to fall back on when acs is 0.
struct Likeness {
  char32_t cp;
  char acs;    // the line-drawing letter, 0 for none
  char ascii;  // the nearest ASCII character
};

// Code page 437's characters beyond ASCII, by their Unicode values.
constexpr Likeness kLikeness[] = {
    // Single and double lines: the line-drawing set has single ones only.
    {0x2500, 'q', '-'},
    {0x2502, 'x', '|'},
    {0x250C, 'l', '+'},
    {0x2510, 'k', '+'},
    {0x2514, 'm', '+'},
    {0x2518, 'j', '+'},
    {0x251C, 't', '+'},
    {0x2524, 'u', '+'},
    {0x252C, 'w', '+'},
    {0x2534, 'v', '+'},
    {0x253C, 'n', '+'},
    {0x2550, 'q', '='},
    {0x2551, 'x', '|'},
    {0x2552, 'l', '+'},
    {0x2553, 'l', '+'},
    {0x2554, 'l', '+'},
    {0x2555, 'k', '+'},
    {0x2556, 'k', '+'},
    {0x2557, 'k', '+'},
    {0x2558, 'm', '+'},
    {0x2559, 'm', '+'},
    {0x255A, 'm', '+'},
    {0x255B, 'j', '+'},
    {0x255C, 'j', '+'},
    {0x255D, 'j', '+'},
    {0x255E, 't', '+'},
    {0x255F, 't', '+'},
    {0x2560, 't', '+'},
    {0x2561, 'u', '+'},
    {0x2562, 'u', '+'},
    {0x2563, 'u', '+'},
    {0x2564, 'w', '+'},
    {0x2565, 'w', '+'},
    {0x2566, 'w', '+'},
    {0x2567, 'v', '+'},
    {0x2568, 'v', '+'},
    {0x2569, 'v', '+'},
    {0x256A, 'n', '+'},
    {0x256B, 'n', '+'},
    {0x256C, 'n', '+'},
    // Blocks and shades.
    {0x2588, '0', '#'},
    {0x2584, '0', '#'},
    {0x258C, '0', '#'},
    {0x2590, '0', '#'},
    {0x2580, '0', '#'},
    {0x2591, 'h', '#'},
    {0x2592, 'a', '#'},
    {0x2593, 'a', '#'},
    {0x25A0, '0', '#'},
    {0x25AC, 0, '-'},
    // Signs the set has.
    {0x00B0, 'f', 'o'},
    {0x00B1, 'g', '+'},
    {0x00B7, '~', '.'},
    {0x2219, '~', '.'},
    {0x2022, '~', 'o'},
    {0x2264, 'y', '<'},
    {0x2265, 'z', '>'},
    {0x03C0, '{', 'p'},
    {0x00A3, '}', 'L'},
    {0x2191, '-', '^'},
    {0x2193, '.', 'v'},
    {0x2190, ',', '<'},
    {0x2192, '+', '>'},
    {0x25B2, '-', '^'},
    {0x25BC, '.', 'v'},
    {0x25C4, ',', '<'},
    {0x25BA, '+', '>'},
    {0x2666, '`', '*'},
    // The rest of the glyphs of the control bytes.
    {0x263A, 0, 'o'},
    {0x263B, 0, 'o'},
    {0x2665, 0, '*'},
    {0x2663, 0, '*'},
    {0x2660, 0, '*'},
    {0x25D8, 0, 'o'},
    {0x25CB, 0, 'o'},
    {0x25D9, 0, 'o'},
    {0x2642, 0, 'o'},
    {0x2640, 0, 'o'},
    {0x266A, 0, 'd'},
    {0x266B, 0, 'd'},
    {0x263C, 0, '*'},
    {0x2195, 0, '|'},
    {0x203C, 0, '!'},
    {0x00B6, 0, 'P'},
    {0x00A7, 0, 'S'},
    {0x21A8, 0, '|'},
    {0x221F, 0, 'L'},
    {0x2194, 0, '-'},
    {0x2302, 0, '^'},
    // Letters and signs: their plain ASCII forms.
    {0x00C7, 0, 'C'},
    {0x00FC, 0, 'u'},
    {0x00E9, 0, 'e'},
    {0x00E2, 0, 'a'},
    {0x00E4, 0, 'a'},
    {0x00E0, 0, 'a'},
    {0x00E5, 0, 'a'},
    {0x00E7, 0, 'c'},
    {0x00EA, 0, 'e'},
    {0x00EB, 0, 'e'},
    {0x00E8, 0, 'e'},
    {0x00EF, 0, 'i'},
    {0x00EE, 0, 'i'},
    {0x00EC, 0, 'i'},
    {0x00C4, 0, 'A'},
    {0x00C5, 0, 'A'},
    {0x00C9, 0, 'E'},
    {0x00E6, 0, 'e'},
    {0x00C6, 0, 'E'},
    {0x00F4, 0, 'o'},
    {0x00F6, 0, 'o'},
    {0x00F2, 0, 'o'},
    {0x00FB, 0, 'u'},
    {0x00F9, 0, 'u'},
    {0x00FF, 0, 'y'},
    {0x00D6, 0, 'O'},
    {0x00DC, 0, 'U'},
    {0x00A2, 0, 'c'},
    {0x00A5, 0, 'Y'},
    {0x20A7, 0, 'P'},
    {0x0192, 0, 'f'},
    {0x00E1, 0, 'a'},
    {0x00ED, 0, 'i'},
    {0x00F3, 0, 'o'},
    {0x00FA, 0, 'u'},
    {0x00F1, 0, 'n'},
    {0x00D1, 0, 'N'},
    {0x00AA, 0, 'a'},
    {0x00BA, 0, 'o'},
    {0x00BF, 0, '?'},
    {0x2310, 0, '-'},
    {0x00AC, 0, '-'},
    {0x00BD, 0, '/'},
    {0x00BC, 0, '/'},
    {0x00A1, 0, '!'},
    {0x00AB, 0, '<'},
    {0x00BB, 0, '>'},
    {0x03B1, 0, 'a'},
    {0x00DF, 0, 's'},
    {0x0393, 0, 'G'},
    {0x03A3, 0, 'S'},
    {0x03C3, 0, 's'},
    {0x00B5, 0, 'u'},
    {0x03C4, 0, 't'},
    {0x03A6, 0, 'F'},
    {0x0398, 0, 'O'},
    {0x03A9, 0, 'O'},
    {0x03B4, 0, 'd'},
    {0x221E, 0, '8'},
    {0x03C6, 0, 'f'},
    {0x03B5, 0, 'e'},
    {0x2229, 0, 'n'},
    {0x2261, 0, '='},
    {0x2320, 0, '('},
    {0x2321, 0, ')'},
    {0x00F7, 0, '/'},
    {0x2248, 0, '~'},
    {0x221A, 0, 'v'},
    {0x207F, 0, 'n'},
    {0x00B2, 0, '2'},
    {0x00A0, 0, ' '},
    {0x2026, 0, '~'},
};

}  // namespace

// For example, U+2554 (a double corner) stays itself in UTF-8, becomes the line-drawing letter 'l'
// with kAcs and '+' with ASCII only. The caller must switch to the line-drawing set when the flag
// is true, or the bare letter appears.
TerminalGlyph GlyphFor(char32_t cp, Charset charset) {
  // Printable ASCII skips the table under every charset. An unresolved kAuto counts as UTF-8 here,
  // so pass the result of ChosenCharset if the locale is to decide.
  if (charset == Charset::kUtf8 || charset == Charset::kAuto || (cp >= 0x20 && cp < 0x7F))
    return {cp, false};
  // The table is in no numeric order, so the search is linear and the first match wins.
  for (const Likeness& l : kLikeness) {
    if (l.cp != cp) continue;
    // A row with acs 0 falls through to ASCII even with kAcs: U+25AC gives '-'.
    if (charset == Charset::kAcs && l.acs != 0) return {char32_t(l.acs), true};
    return {char32_t(l.ascii), false};
  }
  // Control codes and 0x7F end up here too, as they are neither passed through above nor listed in
  // the table.
  return {U'?', false};
}

// Never returns kAuto: an explicit setting wins, whatever the locale says.
Charset ChosenCharset(Charset configured, const char* codeset) {
  if (configured != Charset::kAuto) return configured;
  // The comparison is exact, so a null code set or another spelling such as "utf8" selects line
  // drawing.
  return codeset && std::strcmp(codeset, "UTF-8") == 0 ? Charset::kUtf8 : Charset::kAcs;
}

}  // namespace machine
