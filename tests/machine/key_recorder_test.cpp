/*
 * Tests the two text helpers behind a key recording. KeyToken's output goes back through
 * ParseKeyScript, so the script parser itself judges whether a token is right. ExpectText picks
 * one run of text from a screen, given the screen before it.
 */
#include "machine/frontend/key_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios/pc_keys.h"
#include "machine/frontend/key_script.h"

namespace {

// Each token parses back to the key it was made from.
TEST(KeyToken, ParsesBackToTheSameKey) {
  std::vector<uint16_t> keys = {
      machine::kKeyEnter,      machine::kKeyEsc,     machine::kKeyTab,      machine::kKeyBackspace,
      machine::kKeyUp,         machine::kKeyCtrlC,   machine::kKeyCtrlHome, machine::kKeyF12,
      machine::FunctionKey(1), machine::AltKey('h'), machine::AltKey('Z')};
  // The blank and the # are the hard ones: bare in a script, one separates tokens and the other
  // starts a comment, so neither can stand for itself.
  for (char c : std::string("aZ09 #\\:.,;'`~!@$%^&*()-_=+[]{}|<>/?"))
    keys.push_back(machine::KeyForChar(c));
  keys.push_back(machine::KeyForCodePoint(U'é'));
  keys.push_back(machine::KeyForCodePoint(U'½'));
  for (uint16_t key : keys) {
    std::string token = machine::KeyToken(key);
    SCOPED_TRACE(token);
    ASSERT_FALSE(token.empty()) << std::hex << key;
    std::vector<machine::KeyAction> actions;
    machine::KeyScriptError error;
    ASSERT_TRUE(machine::ParseKeyScript(token, &actions, &error)) << error.message;
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].key, key);
  }
}

TEST(KeyToken, KeysNoTokenTypes) {
  // The double quote delimits quoted text in a script, so no token can carry it.
  for (uint16_t key : {uint16_t(0x0000), machine::KeyForChar('"'), uint16_t(0x1E01)}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(machine::KeyToken(key), "");
  }
}

TEST(ExpectText, TheLongestNewRunOfPlainText) {
  const std::string before = "\u2551  Welcome to the program.   \u2551\n  Press Enter  \n";
  struct Case {
    const char* name;
    std::string screen;
    std::string previous;
    std::string text;
  };
  // Runs are cut at box characters, quotes and line ends, and lose their outer blanks. New text
  // wins over old: Copying... with 10 characters beats the 23 of the welcome line. With nothing
  // new the longest old run is taken, unless the two screens are equal, which gives an empty text.
  const Case cases[] = {
      {"box characters cut the row", before, "", "Welcome to the program."},
      {"the same screen again", before, before, ""},
      {"a new line wins over a longer old one",
       "\u2551  Welcome to the program.   \u2551\n  Press Enter  \n Copying... \n", before,
       "Copying..."},
      {"nothing new: the longest", "  Press Enter  \n", before, "Press Enter"},
      {"quotes split a run", "say \"hello there\" now\n", "", "hello there"},
      {"a blank screen", "\n\n\n", "x", ""},
      {"the last row needs no line break", "ab\nlonger run", "", "longer run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(machine::ExpectText(c.screen, c.previous), c.text);
  }
}

}  // namespace
