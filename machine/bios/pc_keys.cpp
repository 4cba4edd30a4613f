/*
 * Builds 16-bit key words, scan code in the high byte and character in the low byte, from
 * characters, code points and key names. ScanOf maps a US-layout character to its scan code, and
 * the Alt, Ctrl and plain-character functions join that code with their low byte. NamedKey tries
 * the fixed table first, then Alt with a letter, then F with a number. Nothing is stored between
 * calls, and 0 stands for no key.
 */
#include "machine/bios/pc_keys.h"

#include <cctype>
#include <cstring>

#include "machine/cp437.h"
#include "machine/text.h"

namespace machine {
namespace {

struct KeyName {
  std::string_view name;
  uint16_t key;
};

constexpr KeyName kKeyNames[] = {
    {"Enter", kKeyEnter},
    {"Esc", kKeyEsc},
    {"Tab", kKeyTab},
    {"Backspace", kKeyBackspace},
    {"Up", kKeyUp},
    {"Down", kKeyDown},
    {"Left", kKeyLeft},
    {"Right", kKeyRight},
    {"Home", kKeyHome},
    {"End", kKeyEnd},
    {"PgUp", kKeyPgUp},
    {"PgDn", kKeyPgDn},
    {"Ins", kKeyIns},
    {"Del", kKeyDel},
    {"Ctrl-Home", kKeyCtrlHome},
    {"Ctrl-End", kKeyCtrlEnd},
    {"Ctrl-C", kKeyCtrlC},
};

// Scan codes of the US layout, row by row, unshifted and shifted.
constexpr const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
constexpr const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
// The scan code of each row's first key; the others follow in order, so 's', at index 1 of the
// third row, gives 1Eh + 1 = 1Fh. The three arrays must stay aligned.
constexpr uint8_t kFirstScan[] = {0x02, 0x10, 0x1E, 0x2B};

uint8_t ScanOf(char c) {
  // strchr also finds the terminating NUL, so without this test a NUL would match the end of the
  // first row.
  if (c == '\0') return 0;
  if (c == ' ') return 0x39;
  if (c == '\t') return 0x0F;
  for (int r = 0; r < 4; ++r) {
    if (const char* a = std::strchr(kRows[r], c)) return uint8_t(kFirstScan[r] + (a - kRows[r]));
    if (const char* b = std::strchr(kShifted[r], c))
      return uint8_t(kFirstScan[r] + (b - kShifted[r]));
  }
  return 0;
}

bool ParseNumber(std::string_view text, int* out) {
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

uint16_t FunctionKey(int n) {
  // F1 gives 3B00h and F10 gives 4400h; F11 and F12 lie outside this run.
  if (n >= 1 && n <= 10) return uint16_t((0x3A + n) << 8);
  if (n == 11) return kKeyF11;
  if (n == 12) return kKeyF12;
  return 0;
}

uint16_t AltKey(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return 0;
  return uint16_t(ScanOf(char(std::tolower(static_cast<unsigned char>(letter)))) << 8);
}

uint16_t CtrlKey(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return 0;
  char lower = char(std::tolower(static_cast<unsigned char>(letter)));
  // For 'C' the scan code 2Eh and the control character 03h give 2E03h.
  return uint16_t((ScanOf(lower) << 8) | (lower - 'a' + 1));
}

uint16_t KeyForChar(char c) {
  uint8_t scan = ScanOf(c);
  if (scan == 0) return 0;
  return uint16_t((scan << 8) | static_cast<unsigned char>(c));
}

uint16_t KeyForCodePoint(char32_t cp) {
  if (cp < 0x80) return KeyForChar(char(cp));
  for (int b = 0x80; b <= 0xFF; ++b)
    if (Cp437ToUnicode(uint8_t(b)) == cp) return uint16_t(b);
  return 0;
}

uint16_t NamedKey(std::string_view name) {
  for (const KeyName& k : kKeyNames)
    if (SameNoCase(name, k.name)) return k.key;
  if (name.size() == 5 && SameNoCase(name.substr(0, 4), "Alt-")) return AltKey(name[4]);
  int n = 0;
  // A leading zero is refused, so "F01" is no key; "F13" parses but gets 0 from FunctionKey.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && name[1] != '0' &&
      ParseNumber(name.substr(1), &n))
    return FunctionKey(n);
  return 0;
}

}  // namespace machine
