#include "machine/frontend/dom_keys.h"

#include <cctype>

#include "machine/bios/pc_keys.h"
#include "machine/frontend/utf8.h"

namespace machine {
namespace {

// The keys without a character, by the name the page gives them, with the
// codes the BIOS gives them alone, with Shift, with Ctrl and with Alt (0: the
// BIOS has none and the key is dropped).
struct NamedDomKey {
  std::string_view name;
  uint16_t plain, shift, ctrl, alt;
};

constexpr NamedDomKey kNamedKeys[] = {
    {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {"Escape", 0x011B, 0x011B, 0x011B, 0},
    {"Tab", 0x0F09, 0x0F00, 0, 0},
    {"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0},
    {"ArrowUp", 0x4800, 0x4800, 0, 0},
    {"ArrowDown", 0x5000, 0x5000, 0, 0},
    {"ArrowLeft", 0x4B00, 0x4B00, 0x7300, 0},
    {"ArrowRight", 0x4D00, 0x4D00, 0x7400, 0},
    {"Home", 0x4700, 0x4700, 0x7700, 0},
    {"End", 0x4F00, 0x4F00, 0x7500, 0},
    {"PageUp", 0x4900, 0x4900, 0x8400, 0},
    {"PageDown", 0x5100, 0x5100, 0x7600, 0},
    {"Insert", 0x5200, 0x5200, 0, 0},
    {"Delete", 0x5300, 0x5300, 0, 0},
};

// F1..F10 shifted, with Ctrl and with Alt count on from these scan codes;
// F11 and F12 have codes of their own.
uint16_t FunctionKeyWith(int n, bool shift, bool ctrl, bool alt) {
  if (n <= 10) {
    int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return uint16_t((base + n - 1) << 8);
  }
  int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
  return uint16_t((base + n - 11) << 8);
}

int FunctionNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// The letter of a "KeyA" code, or 0.
char CodeLetter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return code[3];
  return 0;
}

// The letter of a Ctrl or Alt chord: the one the layout puts on the key, or,
// where that is no ASCII letter (another script, a Mac's Option characters),
// the one at the key's place on a US keyboard.
char ChordLetter(const DomKeyEvent& e) {
  if (e.key.size() == 1 && std::isalpha(static_cast<unsigned char>(e.key[0])))
    return char(std::toupper(static_cast<unsigned char>(e.key[0])));
  return CodeLetter(e.code);
}

// The one character a key means, or 0 when it means more or none.
char32_t SingleCharacter(std::string_view key) {
  Utf8Decoder decoder;
  char32_t cp = 0;
  size_t ends = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    if (!decoder.Feed(uint8_t(key[i]), &cp)) continue;
    if (i + 1 != key.size()) return 0;
    ends = i + 1;
  }
  return ends == key.size() && ends > 0 ? cp : 0;
}

DomKeyResult Key(uint16_t code) {
  if (code == 0) return {};
  return {DomKeyResult::Kind::kKey, code};
}

}  // namespace

DomKeyResult DomKeyToPc(const DomKeyEvent& e) {
  // Ctrl with Pause is Ctrl-Break; browsers call it Pause or Cancel.
  if (e.ctrl && (e.key == "Pause" || e.key == "Cancel" || e.code == "Pause"))
    return {DomKeyResult::Kind::kBreak, 0};
  if (e.meta) return {};
  for (const NamedDomKey& k : kNamedKeys)
    if (e.key == k.name) return Key(e.alt ? k.alt : e.ctrl ? k.ctrl : e.shift ? k.shift : k.plain);
  if (int n = FunctionNumber(e.key)) return Key(FunctionKeyWith(n, e.shift, e.ctrl, e.alt));
  // AltGr arrives as Ctrl with Alt and types a character of the layout.
  if (e.ctrl && e.alt) return {};
  if (char letter = ChordLetter(e); letter && (e.ctrl || e.alt))
    return Key(e.ctrl ? CtrlKey(letter) : AltKey(letter));
  if (e.ctrl || e.alt) return {};
  char32_t cp = SingleCharacter(e.key);
  if (cp == 0) return {};
  return Key(KeyForCodePoint(cp));
}

}  // namespace machine
