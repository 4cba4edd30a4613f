// The terminal front end under other terminal types, locales and settings,
// driven through tmux with the demo program of terminal_tmux_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/test_machine.h"
#include "support/tmux_session.h"
#include "terminal_demo.h"

namespace machine {
namespace {

using testing_support::HaveTmux;
using testing_support::ShellQuoted;
using Tmux = testing_support::TmuxSession;
using testing_support::TempDir;

// Each test starts its own tmux sessions in dir and is skipped where tmux is not installed. The
// demo reads its settings from the environment, so another setting needs another session.
class TerminalKinds : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  // With -e the capture keeps the escape sequences for colours and attributes, which the colour
  // and charset tests search for.
  static std::string Colours(const Tmux& tmux) { return tmux.Run("capture-pane -e -p -t t"); }
  // Used before checking that something is absent or unchanged: there is no text to wait for, so
  // the program gets a fixed time to react.
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
  TempDir dir;
};

// The demo overwrites one "key XXXX" text for each key, scan code first and character second, so
// 1E61 is the A key with 'a'. Neighbouring cases need different codes, or the text left by the
// previous key would satisfy WaitFor. Up comes last because the check after the unknown sequence
// expects its 4800 to be still there.
TEST_F(TerminalKinds, EveryTerminalsKeysArriveWholeAndUnknownOnesAreDropped) {
  for (const char* term : {"vt100", "vt220", "xterm", "linux", "screen", "rxvt"}) {
    SCOPED_TRACE(term);
    Tmux tmux(dir, 80, 26, DemoCommand(std::string("TERM=") + term));
    ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
    // tmux sends its own sequences whatever the terminal type says.
    const std::pair<const char*, const char*> cases[] = {
        {"DC", "5300"},   {"IC", "5200"},    {"PPage", "4900"}, {"NPage", "5100"},
        {"Home", "4700"}, {"C-End", "7500"}, {"F5", "3F00"},    {"Up", "4800"},
    };
    for (const auto& [key, code] : cases) {
      SCOPED_TRACE(key);
      tmux.Keys(key);
      EXPECT_TRUE(tmux.WaitFor(std::string("key ") + code)) << tmux.Screen();
    }
    // An unknown sequence types nothing, and the next key is read as itself.
    tmux.Keys("-H 1b 5b 39 39 7e");
    Pause();
    EXPECT_NE(tmux.Screen().find("key 4800"), std::string::npos) << tmux.Screen();
    tmux.Keys("a");
    EXPECT_TRUE(tmux.WaitFor("key 1E61")) << tmux.Screen();
    tmux.Keys("F12");
    EXPECT_TRUE(tmux.WaitFor("eject")) << tmux.Screen();
    // A lone Escape is also how key sequences begin, so the menu must close without a further byte
    // arriving.
    tmux.Keys("Escape");
    Pause();
    EXPECT_EQ(tmux.Screen().find("eject"), std::string::npos) << tmux.Screen();
  }
}

TEST_F(TerminalKinds, ATerminalThatCannotAddressItsCursorIsRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    // The message with no-such-terminal is 107 characters long; 160 columns keep it on one line,
    // where the search can find it whole.
    Tmux tmux(dir, 160, 26, DemoCommand(std::string("TERM=") + term));
    ASSERT_TRUE(tmux.WaitFor("demo status 64", true)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(std::string("tarninst: cannot use the terminal (TERM=") + term +
                                 "): its type is unknown or it cannot move the cursor"),
              std::string::npos)
        << tmux.Screen();
  }
}

TEST_F(TerminalKinds, NoColorLeavesBoldAndReverseOnly) {
  Tmux tmux(dir, 80, 26, DemoCommand("NO_COLOR=1"));
  ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
  std::string screen = Colours(tmux);
  // 38;5; and 48;5; begin a foreground and a background from the 256-colour palette; 34 is plain
  // blue text.
  EXPECT_EQ(screen.find("38;5;"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("48;5;"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\x1B[34m"), std::string::npos) << screen;
  // Bright white on blue: bold and reverse.
  EXPECT_NE(screen.find("\x1B[1;7mTERMINAL DEMO"), std::string::npos) << screen;
}

// In the capture, byte 0E switches to the line-drawing set, in which lqqq is a corner and three
// horizontal lines. The first case sets nothing and so relies on the session's own locale being
// UTF-8.
TEST_F(TerminalKinds, TheCharsetFollowsTheLocaleOrTheSetting) {
  struct Case {
    const char* name;
    std::string env;
    std::string frame;  // the top of the demo's double frame
    bool lineDrawing;
  };
  const Case cases[] = {
      {"a UTF-8 locale", "", "\u2554\u2550\u2550\u2550", false},
      {"a locale without UTF-8", "LANG=C LC_ALL=C", "\x0Elqqq", true},
      {"the line-drawing set asked for", "TARN_DEMO_CHARSET=acs LANG=C LC_ALL=C", "\x0Elqqq", true},
      {"ASCII asked for", "TARN_DEMO_CHARSET=ascii", "+===", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux(dir, 80, 26, DemoCommand(c.env));
    ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
    std::string screen = Colours(tmux);
    EXPECT_NE(screen.find(c.frame), std::string::npos) << screen;
    EXPECT_EQ(screen.find('\x0E') != std::string::npos, c.lineDrawing) << screen;
    // E2 95 begins the UTF-8 form of the double-frame characters, so none may appear when the
    // expected frame is not UTF-8.
    if (c.frame[0] != '\xE2') {
      EXPECT_EQ(screen.find("\xE2\x95"), std::string::npos) << screen;
    }
  }
}

TEST_F(TerminalKinds, TheStatusLineTakesTheWholeWidth) {
  Tmux tmux(dir, 120, 26, DemoCommand());
  ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
  std::string screen = tmux.Screen();
  // The newline is part of the search, so the hint is found only at the very end of its row.
  std::string keys = "F12/Ctrl-]: disks  Ctrl-F4/Ctrl-\\: next disks\n";
  size_t at = screen.find(keys);
  ASSERT_NE(at, std::string::npos) << screen;
  // If the row is the first one, rfind gives npos and adding 1 wraps to 0, the start of the text.
  size_t start = screen.rfind('\n', at) + 1;
  // Bytes equal columns here because this row is plain ASCII; the 1 taken off is the newline.
  EXPECT_EQ(at + keys.size() - 1 - start, 120u) << screen;
  EXPECT_EQ(screen.compare(start, 11, "A: DEMO 1/1"), 0) << screen;
}

TEST_F(TerminalKinds, TheDiskMenuTakesLettersAndAnyPath) {
  Tmux tmux(dir, 80, 26, DemoCommand("TARN_DEMO_B=1"));
  ASSERT_TRUE(tmux.WaitFor("B: SECOND 1/1")) << tmux.Screen();
  // A letter picks the drive; Esc and F12 close the menu.
  for (const char* close : {"Escape", "F12"}) {
    SCOPED_TRACE(close);
    tmux.Keys("F12");
    ASSERT_TRUE(tmux.WaitFor("Drive")) << tmux.Screen();
    tmux.Keys("b");
    ASSERT_TRUE(tmux.WaitFor("* 1 two [SECOND]")) << tmux.Screen();
    tmux.Keys(close);
    Pause();
    EXPECT_EQ(tmux.Screen().find("Drive"), std::string::npos) << tmux.Screen();
  }
  // The second key opens it too; the inside of its frame has the frame's colours.
  tmux.Keys("C-]");
  ASSERT_TRUE(tmux.WaitFor("Drive")) << tmux.Screen();
  tmux.Keys("a");
  ASSERT_TRUE(tmux.WaitFor("other image file or directory")) << tmux.Screen();
  // The blanks follow the frame's bar with no escape sequence between them, which shows that both
  // have the same background.
  EXPECT_NE(Colours(tmux).find("\x1B[48;5;145m\u2502      "), std::string::npos) << Colours(tmux);
  tmux.Keys("Down Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("insert an image file or directory")) << tmux.Screen();
  // What is not a medium is said in the menu, which stays open.
  std::string bad = dir.str() + "/missing";
  // With -l tmux sends the text as typed characters and does not look for key names in it.
  tmux.Keys("-l " + ShellQuoted(bad));
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("missing: no such file or directory")) << tmux.Screen();
  // Deletes just the last name, so the directory and its slash stay in the field and typing
  // "extra" completes a path that exists.
  for (size_t i = 0; i < std::string("missing").size(); ++i) tmux.Keys("BSpace");
  dir.Sub("extra");
  tmux.Keys("-l extra");
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("A: extra 2/2")) << tmux.Screen();
  // Had a key for the menu reached the demo, it would have left a "key" text on the screen.
  EXPECT_EQ(tmux.Screen().find("key "), std::string::npos) << tmux.Screen();
}

TEST_F(TerminalKinds, AnUnattendedRunLeavesItsFinalScreenInATerminal) {
  dir.Write("keys.txt", "Enter Ctrl-C\n");
  std::string keys = "TARN_DEMO_KEYS=" + dir.str() + "/keys.txt";
  Tmux tmux(dir, 80, 26, DemoCommand(keys));
  ASSERT_TRUE(tmux.WaitFor("demo status 0", true)) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Stopped by Ctrl-C"), std::string::npos) << tmux.Screen();
  // Not into a file.
  Tmux redirected(dir, 80, 26, DemoCommand(keys) + " > " + ShellQuoted(dir.str() + "/out.txt"));
  ASSERT_TRUE(redirected.WaitFor("", true));
  // The status in the file proves that the run finished, so the absent screen text is not due to
  // an early failure.
  std::string out = dir.Read("out.txt");
  EXPECT_NE(out.find("demo status 0"), std::string::npos) << out;
  EXPECT_EQ(out.find("Stopped by Ctrl-C"), std::string::npos) << out;
}

}  // namespace
}  // namespace machine
