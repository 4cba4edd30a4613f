/*
 * Feeds made-up browser key events to DomKeyToPc and compares what comes back with a PC key word,
 * a break, or nothing. The tests walk tables of rows, so a new key needs one new row and no new
 * code. Ev fills the event, with modifiers off unless given, and K wraps the expected word. No
 * state passes from one row to the next, so their order is free.
 */
#include "machine/frontend/dom_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace machine {
namespace {

using Kind = DomKeyResult::Kind;

struct Case {
  const char* name;
  DomKeyEvent event;
  DomKeyResult want;
};

// The high byte is the scan code and the low byte the character: 0x1E61 is scan code 1Eh with 61h,
// the letter a. Keys without a character have a low byte of 0, as Up does with 0x4800.
DomKeyResult K(uint16_t key) { return {Kind::kKey, key}; }
// A dropped key is whatever a default-made DomKeyResult is, so changing that type's defaults
// changes what the second test expects.
constexpr DomKeyResult kNothing{};
constexpr DomKeyResult kBreak{Kind::kBreak, 0};

DomKeyEvent Ev(const char* key, const char* code, bool ctrl = false, bool alt = false,
               bool shift = false, bool meta = false) {
  return {key, code, ctrl, alt, shift, meta};
}

// The three Ctrl-C rows fix which field wins. A Latin letter in key decides even when code names
// another position, while a Cyrillic letter falls back to code.
TEST(DomKeys, PageKeysBecomeTheBiosCodes) {
  const std::vector<Case> cases = {
      {"lower-case letter", Ev("a", "KeyA"), K(0x1E61)},
      {"upper-case letter", Ev("A", "KeyA", false, false, true), K(0x1E41)},
      {"digit", Ev("1", "Digit1"), K(0x0231)},
      {"backslash of a path", Ev("\\", "Backslash"), K(0x2B5C)},
      {"space", Ev(" ", "Space"), K(0x3920)},
      {"Enter", Ev("Enter", "Enter"), K(0x1C0D)},
      {"keypad Enter", Ev("Enter", "NumpadEnter"), K(0x1C0D)},
      {"Esc", Ev("Escape", "Escape"), K(0x011B)},
      {"Shift-Tab", Ev("Tab", "Tab", false, false, true), K(0x0F00)},
      {"Up", Ev("ArrowUp", "ArrowUp"), K(0x4800)},
      {"PgDn", Ev("PageDown", "PageDown"), K(0x5100)},
      {"Del", Ev("Delete", "Delete"), K(0x5300)},
      {"Ctrl-Home", Ev("Home", "Home", true), K(0x7700)},
      {"Ctrl-End", Ev("End", "End", true), K(0x7500)},
      {"F1", Ev("F1", "F1"), K(0x3B00)},
      {"F10", Ev("F10", "F10"), K(0x4400)},
      {"F12", Ev("F12", "F12"), K(0x8600)},
      {"Shift-F1", Ev("F1", "F1", false, false, true), K(0x5400)},
      {"Alt-F12", Ev("F12", "F12", false, true), K(0x8C00)},
      {"Ctrl-C", Ev("c", "KeyC", true), K(0x2E03)},
      {"Alt-H", Ev("h", "KeyH", false, true), K(0x2300)},
      // Dvorak puts c where a US keyboard has i: Ctrl-C is what the layout says.
      {"Ctrl-C on another layout", Ev("c", "KeyI", true), K(0x2E03)},
      {"Ctrl-C in Cyrillic", Ev("\xD1\x81", "KeyC", true), K(0x2E03)},
      {"Alt-H as a Mac's Option types it", Ev("\xCB\x99", "KeyH", false, true), K(0x2300)},
      {"code page 437 letter", Ev("\xC3\xA9", "Digit2"), K(0x0082)},
      {"Ctrl-Pause", Ev("Pause", "Pause", true), kBreak},
      {"Ctrl-Break as Cancel", Ev("Cancel", "Pause", true), kBreak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DomKeyToPc(c.event), c.want);
  }
}

// The cut UTF-8 row holds C3h, which opens a two-byte sequence, without its second byte.
TEST(DomKeys, KeysThePcHasNoCodeForAreDropped) {
  const std::vector<Case> cases = {
      {"Shift alone", Ev("Shift", "ShiftLeft", false, false, true), kNothing},
      {"dead key", Ev("Dead", "BracketLeft"), kNothing},
      {"unidentified key of a phone", Ev("Unidentified", ""), kNothing},
      {"Pause without Ctrl", Ev("Pause", "Pause"), kNothing},
      {"browser chord", Ev("r", "KeyR", false, false, false, true), kNothing},
      {"AltGr chord", Ev("@", "KeyQ", true, true), kNothing},
      {"character outside code page 437", Ev("\xE2\x82\xAC", "KeyE"), kNothing},
      {"two characters", Ev("ab", "KeyA"), kNothing},
      {"cut UTF-8", Ev("\xC3", "KeyA"), kNothing},
      {"Alt with Tab", Ev("Tab", "Tab", false, true), kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DomKeyToPc(c.event), c.want);
  }
}

}  // namespace
}  // namespace machine
