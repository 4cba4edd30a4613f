#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/frontend/utf8.h"

namespace machine {

// What a key of the terminal does: a PC key for the program, or one of the
// machine's own keys.
struct KeyEvent {
  enum class Kind { kKey, kDiskMenu, kNextMedia, kScreenshot };
  Kind kind = Kind::kKey;
  uint16_t key = 0;   // kKey: the PC key code
  char32_t text = 0;  // kKey: the character typed, 0 for other keys

  bool operator==(const KeyEvent&) const = default;
};

// The machine's own keys have a second, control-character form that every
// terminal can send.
inline constexpr uint8_t kDiskMenuControl = 0x1D;   // Ctrl-]
inline constexpr uint8_t kNextMediaControl = 0x1C;  // Ctrl-"\"

// Bytes from the terminal as key events. The escape sequences of xterm, rxvt,
// the Linux console, screen and tmux and the VT100/VT220 are known; any other
// sequence is read whole and dropped. A lone Esc stays open until the next
// byte or Flush, which the reader calls when the terminal falls silent.
class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; else one byte is one character (Latin-1).
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void Feed(uint8_t byte, std::vector<KeyEvent>* out);
  void Flush(std::vector<KeyEvent>* out);
  bool Pending() const { return !sequence_.empty() || discarding_ || text_.Pending(); }

 private:
  void Typed(uint8_t byte, std::vector<KeyEvent>* out);
  void Finish(std::vector<KeyEvent>* out);

  bool utf8_;
  Utf8Decoder text_;
  std::string sequence_;     // from its Esc, while a sequence is open
  bool discarding_ = false;  // a sequence too long to be a key: dropped to its end
};

// Bytes as events, all of them (a test's or a recording's view).
std::vector<KeyEvent> DecodeKeys(const std::string& bytes, bool utf8 = true);

}  // namespace machine
