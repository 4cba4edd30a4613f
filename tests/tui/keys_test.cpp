/*
 * Checks reading of single keys: filtering, upper-casing, choices with and without help, Ctrl-C
 * and flushing. Most tests queue keys on a fresh ScreenMachine and call the key functions, which
 * find that machine without being given it. The presenter then shows how many beeps sounded and
 * whether keys are left over.
 */
#include "tui/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "install/abort.h"
#include "support/screen_machine.h"
#include "tui/key_feed.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

using tui_test::Feed;
using tui_test::KeyFor;
using tui_test::kKeyF1;
using tui_test::kKeyTab;
using tui_test::kPathFilter;
using tui_test::ScreenMachine;

// The help callback is a plain function without arguments, so its count has to live outside the
// test; the loop below clears it for each case.
int helpCalls;
void CountHelp() { ++helpCalls; }

enum class Op { kReadKey, kGetKey, kGetChoice, kGetChoiceWithHelp };

// A null filter and an empty one are different cases: with null, 'a' comes back whole as 1E61h,
// with "" it comes back as 41h.
struct KeyCase {
  const char* name;
  Op op;
  const char* filter;
  std::vector<KeyCode> keys;
  KeyCode result;
  int beeps;
  int helps;
};

TEST(Keys, FiltersAndChoices) {
  // beeps counts the refused keys. With the filter "X^", the typed ^ and x are refused and b is
  // returned as 'B', which makes two beeps. In the choice cases Enter, Esc and Alt-H are passed
  // over without a beep while choices are given.
  const KeyCase cases[] = {
      {"empty filter upper-cases a", Op::kGetKey, "", {KeyFor('a')}, 0x41, 0, 0},
      {"empty filter drops the scan code of A", Op::kGetKey, "", {KeyFor('A')}, 0x41, 0, 0},
      {"no filter keeps a whole", Op::kGetKey, nullptr, {KeyFor('a')}, 0x1E61, 0, 0},
      {"no filter keeps A whole", Op::kGetKey, nullptr, {KeyFor('A')}, 0x1E41, 0, 0},
      {"control keys are never filtered", Op::kGetKey, "^YN", {kKeyEnter}, kKeyEnter, 0, 0},
      {"extended keys are never filtered", Op::kGetKey, "^YN", {kKeyF1}, kKeyF1, 0, 0},
      {"tab is filtered like a character",
       Op::kGetKey,
       kPathFilter,
       {kKeyTab, KeyFor('*'), KeyFor('c')},
       'C',
       2,
       0},
      {"tab passes a filter without it", Op::kGetKey, "", {kKeyTab}, 0x09, 0, 0},
      {"a later ^ is a refused member",
       Op::kGetKey,
       "X^",
       {KeyFor('^'), KeyFor('x'), KeyFor('b')},
       'B',
       2,
       0},
      {"^ lists the only characters", Op::kReadKey, "^YN", {KeyFor('q'), KeyFor('y')}, 'Y', 1, 0},
      {"80h-FFh bytes are filtered as characters",
       Op::kGetKey,
       "^YN",
       {0x00E1, KeyFor('n')},
       'N',
       1,
       0},
      {"yes/no: x beeps, Enter is ignored, n answers",
       Op::kGetChoice,
       "^YN",
       {KeyFor('x'), kKeyEnter, KeyFor('n')},
       0x4E,
       1,
       0},
      {"yes/no ignores Esc and Alt-H without help",
       Op::kGetChoice,
       "^YN",
       {kKeyEsc, kKeyAltH, KeyFor('Y')},
       0x59,
       0,
       0},
      {"no choices: the first key", Op::kGetChoice, nullptr, {kKeyEsc}, kKeyEsc, 0, 0},
      {"empty choices: the first key", Op::kGetChoice, "", {KeyFor('q')}, 'Q', 0, 0},
      {"Alt-H calls the help each time",
       Op::kGetChoiceWithHelp,
       "^YN",
       {kKeyAltH, kKeyAltH, KeyFor('y')},
       0x59,
       0,
       2},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenMachine s;
    Feed(s, c.keys);
    helpCalls = 0;
    KeyCode k = 0;
    switch (c.op) {
      case Op::kReadKey:
        k = ReadKey(c.filter);
        break;
      case Op::kGetKey:
        k = GetKey(c.filter);
        break;
      case Op::kGetChoice:
        k = GetChoice(c.filter, nullptr);
        break;
      case Op::kGetChoiceWithHelp:
        k = GetChoice(c.filter, CountHelp);
        break;
    }
    EXPECT_EQ(k, c.result);
    EXPECT_EQ(s.presenter().beeps, c.beeps);
    EXPECT_EQ(helpCalls, c.helps);
    // An empty list shows that the call did not stop early. Reading on past the last key would
    // have ended the run with 75 instead.
    EXPECT_TRUE(s.presenter().keys.empty());
  }
}

// ReadKey hands a typed Ctrl-C to DOS as a break and still returns it.
TEST(Keys, CtrlCRaisesTheBreak) {
  ScreenMachine s;
  s.Keys({kKeyCtrlC});
  EXPECT_EQ(ReadKey(""), kKeyCtrlC);
  // The returned key and the raised break are separate results, so both are checked.
  EXPECT_TRUE(s.m().keyboard.TakeBreak());
}

// The line editor beeps at Ctrl-C; DOS acts on the raised break at that
// output and runs the Ctrl-C handler, the user abort.
TEST(Keys, CtrlCInTheLineEditorAborts) {
  ScreenMachine s;
  DosSetBreakVector(CtrlCHandler);
  char buffer[144] = "C:\\TARN3";
  s.Keys({kKeyCtrlC});
  // The abort exits with 0. No Enter follows the Ctrl-C, so an editor that merely beeped and went
  // on would run out of keys and give 75.
  EXPECT_EQ(s.Catch([&] { EditLine(buffer, 57, 144, kPathFilter); }), 0);
  EXPECT_EQ(s.Trimmed(2), "--- Installation aborted. ---");
  DosSetBreakVector(nullptr);
}

TEST(Keys, FlushDiscardsTypeAhead) {
  ScreenMachine s;
  // These keys go straight into the keyboard's buffer, as type-ahead does, and not into the
  // presenter's list, which is used when the program waits.
  s.m().keyboard.Type(KeyFor('a'));
  s.m().keyboard.Type(kKeyEnter);
  FlushKeys();
  uint16_t k;
  EXPECT_FALSE(s.m().keyboard.KeyWaiting(&k));
  // No waits means that flushing took what was there without asking for another key.
  EXPECT_EQ(s.presenter().waits, 0);
}

}  // namespace
