#pragma once

#include <cstdint>
#include <string_view>

namespace machine {

// A key as a web page's keyboard event names it: key is what the key means
// in the user's layout ("a", "Enter", "F1"), code the key's place on a US
// keyboard ("KeyA"), which a Ctrl or Alt chord falls back on where the
// layout's character is no ASCII letter.
struct DomKeyEvent {
  std::string_view key;
  std::string_view code;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

// What the machine makes of a page's key: a PC key code for the program,
// Ctrl-Break, or nothing (modifiers alone, keys the PC has no code for, and
// the browser's own chords, which the page leaves to the browser).
struct DomKeyResult {
  enum class Kind { kNone, kKey, kBreak };
  Kind kind = Kind::kNone;
  uint16_t key = 0;

  bool operator==(const DomKeyResult&) const = default;
};

DomKeyResult DomKeyToPc(const DomKeyEvent& event);

}  // namespace machine
