#include "machine/frontend/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "machine/bios/pc_keys.h"

namespace machine {
namespace {

constexpr size_t kLongestSequence = 16;

// Modifier bits as xterm numbers them (the parameter less one).
constexpr int kShift = 1;
constexpr int kAlt = 2 | 8;  // Alt, or Meta
constexpr int kCtrl = 4;

enum class Pad { kNone, kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCenter };

struct PadKey {
  Pad pad;
  uint16_t plain, ctrl, alt;
};

// The cursor block and the keypad centre as the PC reports them.
constexpr PadKey kPadKeys[] = {
    {Pad::kUp, kKeyUp, 0x8D00, 0x9800},           {Pad::kDown, kKeyDown, 0x9100, 0xA000},
    {Pad::kLeft, kKeyLeft, 0x7300, 0x9B00},       {Pad::kRight, kKeyRight, 0x7400, 0x9D00},
    {Pad::kHome, kKeyHome, kKeyCtrlHome, 0x9700}, {Pad::kEnd, kKeyEnd, kKeyCtrlEnd, 0x9F00},
    {Pad::kPgUp, kKeyPgUp, 0x8400, 0x9900},       {Pad::kPgDn, kKeyPgDn, 0x7600, 0xA100},
    {Pad::kIns, kKeyIns, 0x9200, 0xA200},         {Pad::kDel, kKeyDel, 0x9300, 0xA300},
    {Pad::kCenter, 0x4C00, 0x8F00, 0x4C00},
};

KeyEvent Key(uint16_t key, char32_t text = 0) { return {KeyEvent::Kind::kKey, key, text}; }

void AddPad(Pad pad, int mod, std::vector<KeyEvent>* out) {
  for (const PadKey& p : kPadKeys) {
    if (p.pad != pad) continue;
    out->push_back(Key((mod & kCtrl) ? p.ctrl : (mod & kAlt) ? p.alt : p.plain));
  }
}

// F1 to F12 with their modifiers; plain F12, Alt-F12 and Ctrl-F4 are the machine's.
void AddFunction(int n, int mod, std::vector<KeyEvent>* out) {
  if (n < 1 || n > 12) return;
  if (n == 12 && mod == 0) return out->push_back({KeyEvent::Kind::kDiskMenu});
  if (n == 12 && mod != 0 && (mod & ~kAlt) == 0)
    return out->push_back({KeyEvent::Kind::kScreenshot});
  if (n == 4 && mod == kCtrl) return out->push_back({KeyEvent::Kind::kNextMedia});
  // Scan codes of F1 and F11: plain, with Shift, Ctrl, Alt.
  constexpr int kF1[] = {0x3B, 0x54, 0x5E, 0x68};
  constexpr int kF11[] = {0x85, 0x87, 0x89, 0x8B};
  int form = (mod & kAlt) ? 3 : (mod & kCtrl) ? 2 : (mod & kShift) ? 1 : 0;
  int scan = n <= 10 ? kF1[form] + n - 1 : kF11[form] + n - 11;
  out->push_back(Key(uint16_t(scan << 8)));
}

// What "ESC [ n ~" stands for: a key of the editing block or a function key.
void AddTilde(int n, int mod, std::vector<KeyEvent>* out) {
  constexpr Pad kEditing[] = {Pad::kNone, Pad::kHome, Pad::kIns,  Pad::kDel, Pad::kEnd,
                              Pad::kPgUp, Pad::kPgDn, Pad::kHome, Pad::kEnd};
  if (n >= 1 && n <= 8) return AddPad(kEditing[n], mod, out);
  if (n >= 11 && n <= 15) return AddFunction(n - 10, mod, out);
  if (n >= 17 && n <= 21) return AddFunction(n - 11, mod, out);
  if (n == 23 || n == 24) return AddFunction(n - 12, mod, out);
  // F13 to F20 of the VT220 and rxvt: Shift with F3 to F10.
  constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (kShifted[i] == n) return AddFunction(3 + i, mod | kShift, out);
}

// A final letter common to "ESC [" and "ESC O".
bool AddLetter(char final, int mod, std::vector<KeyEvent>* out) {
  switch (final) {
    case 'A':
      AddPad(Pad::kUp, mod, out);
      return true;
    case 'B':
      AddPad(Pad::kDown, mod, out);
      return true;
    case 'C':
      AddPad(Pad::kRight, mod, out);
      return true;
    case 'D':
      AddPad(Pad::kLeft, mod, out);
      return true;
    case 'H':
      AddPad(Pad::kHome, mod, out);
      return true;
    case 'F':
      AddPad(Pad::kEnd, mod, out);
      return true;
    case 'E':
      AddPad(Pad::kCenter, mod, out);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      AddFunction(final - 'P' + 1, mod, out);
      return true;
    default:
      return false;
  }
}

// The keypad in application mode ("ESC O p" is 0).
void AddKeypad(char final, std::vector<KeyEvent>* out) {
  constexpr std::string_view kFinals = "jklmnopqrstuvwxyX";
  constexpr std::string_view kChars = "*+,-./0123456789=";
  if (final == 'M') return out->push_back(Key(kKeyEnter));
  size_t at = kFinals.find(final);
  if (at != std::string_view::npos)
    out->push_back(Key(KeyForChar(kChars[at]), char32_t(kChars[at])));
}

// Control characters the PC keyboard produces with Ctrl and a key other than a letter.
constexpr struct {
  char32_t ch;
  uint16_t key;
} kCtrlPunctuation[] = {{0x00, 0x0300}, {0x1E, 0x071E}, {0x1F, 0x0C1F}};

// A character from the terminal as the PC key that types it; 0 for none.
uint16_t KeyForTyped(char32_t ch) {
  if (ch == 13) return kKeyEnter;
  if (ch == 9) return kKeyTab;
  if (ch == 8 || ch == 127) return kKeyBackspace;
  if (ch >= 1 && ch <= 26) return CtrlKey(char('a' + ch - 1));
  for (const auto& c : kCtrlPunctuation)
    if (c.ch == ch) return c.key;
  if (ch < 32) return 0;
  return KeyForCodePoint(ch);
}

}  // namespace

void KeyDecoder::Typed(uint8_t byte, std::vector<KeyEvent>* out) {
  char32_t ch = byte;
  if (utf8_ && !text_.Feed(byte, &ch)) return;
  if (ch == kDiskMenuControl) return out->push_back({KeyEvent::Kind::kDiskMenu});
  if (ch == kNextMediaControl) return out->push_back({KeyEvent::Kind::kNextMedia});
  uint16_t key = KeyForTyped(ch);
  if (key != 0) out->push_back(Key(key, ch >= 0x20 && ch != 0x7F ? ch : 0));
}

void KeyDecoder::Feed(uint8_t byte, std::vector<KeyEvent>* out) {
  if (discarding_) {
    if (byte == 0x1B) {
      discarding_ = false;
      sequence_ = "\x1B";
    } else if (byte >= 0x40 && byte <= 0x7E) {
      discarding_ = false;
    }
    return;
  }
  if (sequence_.empty()) {
    if (byte == 0x1B) {
      text_.Reset();
      sequence_ = "\x1B";
      return;
    }
    return Typed(byte, out);
  }
  if (sequence_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      sequence_ += char(byte);
      return;
    }
    if (byte == 0x1B) return out->push_back(Key(kKeyEsc));
    sequence_.clear();
    // Alt with a letter arrives as Esc and the letter.
    if (byte < 0x80 && ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'))
      return out->push_back(Key(AltKey(char(byte))));
    out->push_back(Key(kKeyEsc));
    return Typed(byte, out);
  }
  if (byte == 0x1B) {
    sequence_ = "\x1B";
    return;
  }
  if (byte < 0x20 || byte >= 0x7F) {
    // A control character cuts the sequence short and counts for itself.
    sequence_.clear();
    return Typed(byte, out);
  }
  sequence_ += char(byte);
  bool csi = sequence_[1] == '[';
  // The Linux console's F1 to F5: "ESC [ [" and one letter.
  if (csi && sequence_.size() == 3 && byte == '[') return;
  bool console = csi && sequence_.size() == 4 && sequence_[2] == '[';
  bool final = byte >= 0x40 && byte <= 0x7E;
  // rxvt ends Shift forms with '$'.
  bool rxvtShift = csi && byte == '$' && sequence_.size() > 3 &&
                   sequence_[sequence_.size() - 2] >= '0' && sequence_[sequence_.size() - 2] <= '9';
  if (console || final || rxvtShift) return Finish(out);
  if (sequence_.size() >= kLongestSequence) {
    sequence_.clear();
    discarding_ = true;
  }
}

void KeyDecoder::Finish(std::vector<KeyEvent>* out) {
  std::string s;
  s.swap(sequence_);
  char final = s.back();
  bool csi = s[1] == '[';
  if (csi && s.size() == 4 && s[2] == '[') {
    if (final >= 'A' && final <= 'E') AddFunction(final - 'A' + 1, 0, out);
    return;
  }
  // Parameters: numbers separated by ';'. Anything else (private markers,
  // intermediates) is no key.
  std::vector<int> params;
  bool number = false;
  for (size_t i = 2; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (!number) params.push_back(0);
      number = true;
      params.back() = std::min(params.back() * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      if (!number) params.push_back(0);
      number = false;
    } else {
      return;
    }
  }
  int n = params.empty() ? 0 : params[0];
  int modParam = params.size() >= 2 ? params[1] : (!csi && params.size() == 1) ? params[0] : 1;
  int mod = modParam > 1 ? modParam - 1 : 0;
  if (csi) {
    switch (final) {
      case '~':
        return AddTilde(n, mod, out);
      case '^':
        return AddTilde(n, mod | kCtrl, out);
      case '$':
        return AddTilde(n, mod | kShift, out);
      case '@':
        return AddTilde(n, mod | kCtrl | kShift, out);
      case 'Z':
        return out->push_back(Key(0x0F00));
      case 'G':
        return AddPad(Pad::kCenter, mod, out);
      case 'a':
      case 'b':
      case 'c':
      case 'd':
        AddLetter(char(final - 0x20), mod | kShift, out);
        return;
      default:
        AddLetter(final, mod, out);
        return;
    }
  }
  if (final >= 'a' && final <= 'd') {
    AddLetter(char(final - 0x20), mod | kCtrl, out);
    return;
  }
  if (!AddLetter(final, mod, out)) AddKeypad(final, out);
}

void KeyDecoder::Flush(std::vector<KeyEvent>* out) {
  discarding_ = false;
  text_.Reset();
  std::string s;
  s.swap(sequence_);
  if (s == "\x1B") out->push_back(Key(kKeyEsc));
  if (s == "\x1BO") out->push_back(Key(AltKey('O')));
  if (s == "\x1B[") {
    out->push_back(Key(kKeyEsc));
    Typed('[', out);
  }
}

std::vector<KeyEvent> DecodeKeys(const std::string& bytes, bool utf8) {
  KeyDecoder decoder(utf8);
  std::vector<KeyEvent> out;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), &out);
  decoder.Flush(&out);
  return out;
}

}  // namespace machine
