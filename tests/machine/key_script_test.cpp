/*
 * Runs key scripts through ParseKeyScript, which turns them into a list of actions in script
 * order: keys as PC key codes, expected texts, disk inserts and ejects, and Ctrl-Break. The tests
 * compare the codes, then the order, drives, texts and lines of mixed actions, and last the line
 * and message of scripts that must be refused.
 */
#include "machine/frontend/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace machine {
namespace {

using Kind = KeyAction::Kind;

// An action of another kind fails the test here but still adds its key field, so the caller's
// comparison shows the whole list.
std::vector<uint16_t> Keys(const std::vector<KeyAction>& actions) {
  std::vector<uint16_t> keys;
  for (const KeyAction& a : actions) {
    EXPECT_EQ(a.kind, Kind::kKey);
    keys.push_back(a.key);
  }
  return keys;
}

TEST(KeyScript, KeysArriveAsPcKeyCodes) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<uint16_t> keys;
  };
  // For a character key the high byte is the scan code and the low byte the character: Y is
  // 0x1559, from 0x15 and 0x59. Both cases of a letter share a scan code, as 0x1E41 and 0x1E61 do
  // for A and a. The C++ literals add a layer of escapes: in the C:\T case the parser sees one
  // backslash and types it as it stands.
  const Case cases[] = {
      {"editing keys",
       "Enter Esc Tab Backspace Up Down Left Right Home End PgUp PgDn Ins Del",
       {0x1C0D, 0x011B, 0x0F09, 0x0E08, 0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900,
        0x5100, 0x5200, 0x5300}},
      {"ctrl keys", "Ctrl-Home Ctrl-End Ctrl-C", {0x7700, 0x7500, 0x2E03}},
      {"function keys", "F1 F10 F11 F12", {0x3B00, 0x4400, 0x8500, 0x8600}},
      {"alt letters in either case", "Alt-A Alt-H Alt-Z alt-h", {0x1E00, 0x2300, 0x2C00, 0x2300}},
      {"names ignore case", "enter ESC", {0x1C0D, 0x011B}},
      {"bare characters with US scan codes",
       "Y n c 1 A a \\ ?",
       {0x1559, 0x316E, 0x2E63, 0x0231, 0x1E41, 0x1E61, 0x2B5C, 0x353F}},
      {"quoted text types every character, blanks and backslashes too",
       "\"C:\\T 3\"",
       {0x2E43, 0x273A, 0x2B5C, 0x1454, 0x3920, 0x0433}},
      {"a hash inside quotes is a character", "\"#\" # the rest is a comment Enter", {0x0423}},
      {"comments end at the line's end", "Enter # Esc\nTab", {0x1C0D, 0x0F09}},
      {"code page 437 characters come without a scan code", "\u00e9 \"\u2591\"", {0x0082, 0x00B0}},
      {"empty quotes type nothing", "\"\" Enter", {0x1C0D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyAction> actions;
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(c.script, &actions, &error)) << error.message;
    EXPECT_EQ(Keys(actions), c.keys);
  }
}

// Lines count from 1 and several actions may share one: the third holds both the insert for B: and
// the eject. A drive comes out as a capital without its colon, and both blanks inside the expected
// text are kept.
TEST(KeyScript, ActionsKeepTheirOrderAndLines) {
  std::vector<KeyAction> actions;
  KeyScriptError error;
  ASSERT_TRUE(
      ParseKeyScript("expect \"Welcome  to\"\nEnter\ninsert b: 2 eject A:\n"
                     "insert A: \"my disk.img\" Ctrl-Break",
                     &actions, &error))
      << error.message;
  // This has to stop the test on a mismatch, since the checks below index up to 5.
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[0].kind, Kind::kExpect);
  EXPECT_EQ(actions[0].text, "Welcome  to");
  EXPECT_EQ(actions[0].line, 1);
  EXPECT_EQ(actions[1].kind, Kind::kKey);
  EXPECT_EQ(actions[1].line, 2);
  EXPECT_EQ(actions[2].kind, Kind::kInsert);
  EXPECT_EQ(actions[2].drive, 'B');
  EXPECT_EQ(actions[2].text, "2");
  EXPECT_EQ(actions[3].kind, Kind::kEject);
  EXPECT_EQ(actions[3].drive, 'A');
  EXPECT_EQ(actions[3].line, 3);
  EXPECT_EQ(actions[4].text, "my disk.img");
  EXPECT_EQ(actions[5].kind, Kind::kCtrlBreak);
  EXPECT_EQ(actions[5].line, 4);
}

TEST(KeyScript, BadScriptsNameTheLine) {
  struct Case {
    const char* name;
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"unknown name", "Enter\n  Entr", 2, "unknown key 'Entr'"},
      {"quote left open", "Enter\n\"abc\ndef\"", 2, "does not end on its line"},
      {"insert without a medium", "insert A:", 1, "insert needs a medium"},
      {"insert without a drive", "Esc\ninsert 2", 2, "insert needs a drive"},
      {"eject of a bad drive name", "eject AB:", 1, "eject needs a drive"},
      {"expect without quotes", "expect Welcome", 1, "expect needs a text in double quotes"},
      {"no such function key", "F13", 1, "unknown key 'F13'"},
      {"a quote inside a bare word", "ab\"c\"", 1, "a quote inside"},
      {"control byte shown escaped", "\x01\x1b[2J", 1, "unknown key '\\x01\\x1B[2J'"},
      {"control character alone", "Enter \x01", 1, "no key types the character U+0001"},
      {"character outside code page 437", "\"\u20ac\"", 1, "U+20AC"},
      {"broken UTF-8", "\"\xC3\"", 1, "not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyAction> actions;
    KeyScriptError error;
    EXPECT_FALSE(ParseKeyScript(c.script, &actions, &error));
    EXPECT_EQ(error.line, c.line);
    // The table holds just a part of each message, so the wording around it can change without
    // failing the test.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

}  // namespace
}  // namespace machine
