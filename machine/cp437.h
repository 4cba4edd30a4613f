#pragma once

#include <cstdint>
#include <string>

namespace machine {

// The Unicode character a code page 437 byte shows on a PC screen (control
// bytes show as their graphic glyphs, as video memory displays them).
char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte that shows a character; '?' when none does. The
// ellipsis that shortens names becomes '~', as in shortened DOS names.
uint8_t UnicodeToCp437(char32_t cp);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string* out, char32_t cp);

}  // namespace machine
