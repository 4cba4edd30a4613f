#pragma once

#include "machine/config.h"

namespace machine {

// How one character of the PC screen reaches the terminal.
struct TerminalGlyph {
  char32_t ch;       // the character to send; with lineDrawing, a letter of that set
  bool lineDrawing;  // from the terminal's own line-drawing set (its "acsc" letters)
};

// cp (Unicode) as the charset shows it: itself in UTF-8; with acs, the box
// and block characters from the line-drawing set and the rest as ASCII; with
// ascii, ASCII only. A character with no likeness is '?'.
TerminalGlyph GlyphFor(char32_t cp, Charset charset);

// The charset a run uses: the configured one, or for kAuto UTF-8 when the
// locale's code set is UTF-8 and the line-drawing set otherwise.
Charset ChosenCharset(Charset configured, const char* codeset);

}  // namespace machine
