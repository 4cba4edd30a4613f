/*
 * Feeds terminal byte strings to the key decoder and compares the events that come out: PC key
 * codes with their characters, plus the disk menu and next medium events. The tables go through
 * Check, which decodes each case alone and between two letters. One test drives Feed, Pending and
 * Flush by hand, because an Esc byte cannot be told from the start of a sequence until nothing
 * follows it.
 */
#include "machine/frontend/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios/pc_keys.h"

namespace machine {
namespace {

using Kind = KeyEvent::Kind;

// The text stays 0 for keys that type no character, and for control and Alt keys too.
KeyEvent K(uint16_t key, char32_t text = 0) { return {Kind::kKey, key, text}; }
const KeyEvent kMenu{Kind::kDiskMenu};
const KeyEvent kNext{Kind::kNextMedia};

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<KeyEvent> events;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + ": " + testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeKeys(c.bytes), c.events);
    // The same bytes between other keys, as one read may bring them.
    std::vector<KeyEvent> framed = {K(KeyForChar('x'), 'x')};
    framed.insert(framed.end(), c.events.begin(), c.events.end());
    framed.push_back(K(KeyForChar('y'), 'y'));
    // The bytes of a case must be complete, since the closing y would join an open sequence: a
    // lone Esc would turn into Alt-Y. In return, both letters coming through shows that a sequence
    // takes its own bytes and no more.
    EXPECT_EQ(DecodeKeys("x" + c.bytes + "y"), framed);
  }
}

// In the xterm forms the number after the semicolon is 1 plus a mask of Shift 1, Alt 2 and Ctrl 4,
// so ESC [1;5S is Ctrl-F4, which expects kNext. F12 expects the disk menu, yet Shift-F12 stays a
// key, 0x8800. Some Shift forms fall back to the plain key, as rxvt's ESC [a does to Up.
TEST(KeyDecoder, ReadsTheKeysOfEachTerminal) {
  Check({
      // xterm, normal and application cursor modes, with modifiers.
      {"xterm", "\x1B[A", {K(kKeyUp)}},
      {"xterm", "\x1BOB", {K(kKeyDown)}},
      {"xterm", "\x1B[C\x1B[D", {K(kKeyRight), K(kKeyLeft)}},
      {"xterm", "\x1B[H\x1BOF", {K(kKeyHome), K(kKeyEnd)}},
      {"xterm", "\x1B[1;5H\x1B[1;5F", {K(kKeyCtrlHome), K(kKeyCtrlEnd)}},
      {"xterm", "\x1B[2~\x1B[3~", {K(kKeyIns), K(kKeyDel)}},
      {"xterm", "\x1B[5~\x1B[6~", {K(kKeyPgUp), K(kKeyPgDn)}},
      {"xterm", "\x1BOP\x1BOS", {K(0x3B00), K(0x3E00)}},
      {"xterm", "\x1B[15~\x1B[21~\x1B[23~", {K(0x3F00), K(0x4400), K(kKeyF11)}},
      {"xterm", "\x1B[24~", {kMenu}},
      {"xterm", "\x1B[1;5S", {kNext}},
      {"xterm", "\x1B[1;2P\x1B[1;3Q", {K(0x5400), K(0x6900)}},
      {"xterm", "\x1B[24;2~", {K(0x8800)}},
      {"xterm", "\x1B[1;5D\x1B[5;5~", {K(0x7300), K(0x8400)}},
      {"xterm", "\x1B[Z", {K(0x0F00)}},
      {"xterm", "\x1B[E", {K(0x4C00)}},
      {"xterm keypad",
       "\x1BOM\x1BOp\x1BOk",
       {K(kKeyEnter), K(KeyForChar('0'), '0'), K(KeyForChar('+'), '+')}},
      // rxvt: its own Home, End and Ctrl and Shift forms.
      {"rxvt", "\x1B[7~\x1B[8~", {K(kKeyHome), K(kKeyEnd)}},
      {"rxvt", "\x1B[7^\x1B[8^", {K(kKeyCtrlHome), K(kKeyCtrlEnd)}},
      {"rxvt", "\x1B[11~\x1B[14~", {K(0x3B00), K(0x3E00)}},
      {"rxvt", "\x1B[14^", {kNext}},
      {"rxvt", "\x1B[2$\x1B[24$", {K(kKeyIns), K(0x8800)}},
      {"rxvt", "\x1B[25~\x1B[34~", {K(0x5600), K(0x5D00)}},
      {"rxvt", "\x1B[a\x1BOd", {K(kKeyUp), K(0x7300)}},
      // The Linux console.
      {"linux", "\x1B[[A\x1B[[E", {K(0x3B00), K(0x3F00)}},
      {"linux", "\x1B[1~\x1B[4~", {K(kKeyHome), K(kKeyEnd)}},
      {"linux", "\x1B[G", {K(0x4C00)}},
      {"linux", "\x1B[17~\x1B[24~", {K(0x4000), kMenu}},
      // screen and tmux.
      {"screen", "\x1B[1~\x1B[4~\x1BOA", {K(kKeyHome), K(kKeyEnd), K(kKeyUp)}},
      {"tmux", "\x1B[1;5H\x1B[3~\x1B[24~", {K(kKeyCtrlHome), K(kKeyDel), kMenu}},
      // VT100 and VT220.
      {"vt100", "\x1BOA\x1BOD\x1BOP\x1BOQ", {K(kKeyUp), K(kKeyLeft), K(0x3B00), K(0x3C00)}},
      {"vt220", "\x1B[1~\x1B[4~\x1B[2~\x1B[3~", {K(kKeyHome), K(kKeyEnd), K(kKeyIns), K(kKeyDel)}},
      {"vt220", "\x1B[17~\x1B[28~", {K(0x4000), K(0x5800)}},
  });
}

// Some literals are split because a C++ hex escape takes every hex digit that follows: in one
// piece, \x1B and 5 would be a single escape. Esc before a letter is Alt, but before a digit it is
// a key of its own. A UTF-8 character cut short is dropped, while the byte that breaks it off is
// still decoded, so C3 then a gives a alone.
TEST(KeyDecoder, TypesCharactersControlsAndAltLetters) {
  Check({
      {"letters", "aZ", {K(0x1E61, 'a'), K(0x2C5A, 'Z')}},
      {"enter, tab, backspace",
       "\r\t\x7F\x08",
       {K(kKeyEnter), K(kKeyTab), K(kKeyBackspace), K(kKeyBackspace)}},
      {"ctrl letters", "\x03\x01", {K(kKeyCtrlC), K(CtrlKey('a'))}},
      {"alt letters", "\x1Bh\x1BX", {K(AltKey('h')), K(AltKey('x'))}},
      {"esc before a non-letter",
       "\x1B"
       "5",
       {K(kKeyEsc), K(0x0635, '5')}},
      {"two escs", "\x1B\x1B[A", {K(kKeyEsc), K(kKeyUp)}},
      {"utf-8 in code page 437", "\xC3\xA9", {K(0x0082, U'\u00E9')}},
      {"utf-8 outside code page 437", "\xE2\x82\xAC", {}},
      {"a character cut short",
       "\xC3"
       "a",
       {K(0x1E61, 'a')}},
      {"the second keys", "\x1D\x1C", {kMenu, kNext}},
  });
}

// A dropped sequence is taken up to its final byte. The forty digits must be swallowed to the ~ as
// well, or the rest would come out as typed characters.
TEST(KeyDecoder, DropsSequencesItDoesNotKnow) {
  Check({
      {"xterm private key", "\x1B[99~", {}},
      {"a mouse report", "\x1B[<0;12;5M", {}},
      {"a focus report", "\x1B[I", {}},
      {"kitty key", "\x1B[97;5u", {}},
      {"an unknown ss3", "\x1BOz", {}},
      {"an endless sequence", "\x1B[" + std::string(40, '1') + "~", {}},
      {"an unknown modifier form", "\x1B[1;5:3A", {}},
  });
}

TEST(KeyDecoder, AnEscStaysOpenUntilTheTerminalFallsSilent) {
  KeyDecoder decoder;
  std::vector<KeyEvent> out;
  // Nothing may come out yet, as the next byte could still make this an Alt letter or a cursor
  // key.
  decoder.Feed(0x1B, &out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Flush(&out);
  EXPECT_EQ(out, std::vector<KeyEvent>{K(kKeyEsc)});
  EXPECT_FALSE(decoder.Pending());
  // An open sequence cut off by silence is dropped, not typed.
  out.clear();
  for (char c : std::string("\x1B[1;5")) decoder.Feed(uint8_t(c), &out);
  decoder.Flush(&out);
  // Had the open sequence survived the flush, this 7 would be read as part of its parameter and
  // not as a key.
  decoder.Feed('7', &out);
  EXPECT_EQ(out, std::vector<KeyEvent>{K(0x0837, '7')});
  // Esc O then silence is Alt-O.
  EXPECT_EQ(DecodeKeys("\x1BO"), std::vector<KeyEvent>{K(AltKey('o'))});
}

// With false as the second argument each byte is a character by itself: E9 gives the same key as
// the UTF-8 pair C3 A9, and escape sequences still work.
TEST(KeyDecoder, OneByteOneCharacterOutsideUtf8) {
  EXPECT_EQ(DecodeKeys("\xE9", false), std::vector<KeyEvent>{K(0x0082, U'\u00E9')});
  EXPECT_EQ(DecodeKeys("\x1B[3~", false), std::vector<KeyEvent>{K(kKeyDel)});
}

}  // namespace
}  // namespace machine
