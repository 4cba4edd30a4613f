#pragma once

#include <cstdint>
#include <string_view>

namespace machine {

// PC key codes as INT 16h returns them: scan code in the high byte, the
// character in the low byte (0 for keys without one).
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyIns = 0x5200;
inline constexpr uint16_t kKeyDel = 0x5300;
inline constexpr uint16_t kKeyCtrlHome = 0x7700;
inline constexpr uint16_t kKeyCtrlEnd = 0x7500;
inline constexpr uint16_t kKeyCtrlC = 0x2E03;
inline constexpr uint16_t kKeyF11 = 0x8500;
inline constexpr uint16_t kKeyF12 = 0x8600;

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
