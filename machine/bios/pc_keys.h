#pragma once

#include <cstdint>
#include <string_view>

#include "machine/key_codes.h"

namespace machine {

// F1 to F12.
uint16_t FunctionKey(int n);
// Alt with a letter (either case): 00h with the letter's scan code; 0 for a non-letter.
uint16_t AltKey(char letter);
// Ctrl with a letter: its scan code with the control character 01h..1Ah.
uint16_t CtrlKey(char letter);
// A printable ASCII character (or tab) with its US-layout scan code; 0 when there is none.
uint16_t KeyForChar(char c);
// A Unicode character typed as its code page 437 byte: ASCII with its scan code,
// bytes 80h..FFh with scan code 0 (as Alt and the keypad enter them); 0 when
// code page 437 has no such character.
uint16_t KeyForCodePoint(char32_t cp);

// The key a script or menu name stands for ("Enter", "Alt-H", "F12"), ignoring
// case; 0 when the name is not one. Ctrl-Break is not a key and has no code.
uint16_t NamedKey(std::string_view name);

}  // namespace machine
