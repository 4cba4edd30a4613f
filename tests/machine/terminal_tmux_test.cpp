// The interactive terminal driven through tmux: a small program of our own
// (this test binary, run inside tmux with TARN_TERMINAL_DEMO set) and the
// real installer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "machine/machine.h"
#include "support/test_machine.h"
#include "support/tmux_session.h"
#include "terminal_demo.h"

namespace machine {
namespace {

using testing_support::HaveTmux;
using Tmux = testing_support::TmuxSession;
using testing_support::TempDir;

// Writes straight into video memory, two bytes a cell: the character, then its attribute. Row 4,
// column 2 is at (4 * 80 + 2) * 2 = 644, with the attribute at 645. Text past column 79 is dropped
// instead of running on into the next row; the caller must give a row on the screen.
void Put(int row, int col, const std::string& bytes, uint8_t attr) {
  uint8_t* cells = Current().video.MutableCells();
  for (size_t i = 0; i < bytes.size() && col + int(i) < 80; ++i) {
    cells[(row * 80 + col + int(i)) * 2] = uint8_t(bytes[i]);
    cells[(row * 80 + col + int(i)) * 2 + 1] = attr;
  }
}

// Shows a frame (and with TARN_DEMO_LAST_ROW a last row), echoes each key's
// code, and stops at Ctrl-C or Ctrl-Break.
int DemoProgram(int, char**) {
  Put(0, 0, "\xC9" + std::string(78, '\xCD') + "\xBB", 0x1F);
  Put(1, 2, "TERMINAL DEMO", 0x1E);
  Put(2, 2, "bytes \x1B[2J\x07\x0D end", 0x4F);
  if (std::getenv("TARN_DEMO_LAST_ROW")) Put(24, 2, "LAST ROW", 0x07);
  Current().video.SetCursorPos(0, 4, 2);
  for (;;) {
    uint16_t key = Current().keyboard.ReadKey();
    if (Current().keyboard.TakeBreak()) {
      Put(6, 2, "Ctrl-Break seen", 0x07);
      return 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "key %04X", key);
    Put(4, 2, text, 0x07);
    if (key == 0x2E03) {
      Put(6, 2, "Stopped by Ctrl-C", 0x0C);
      return 0;
    }
  }
}

// The demo's machine: drive A: with one medium; TARN_DEMO_B adds drive B:,
// TARN_DEMO_KEYS runs it unattended from that key script, TARN_DEMO_CHARSET
// (acs, ascii) sets the charset, TARN_DEMO_STATUS_LINE (on, off) the status line.
TEST(TerminalDemo, Program) {
  if (!std::getenv("TARN_TERMINAL_DEMO")) GTEST_SKIP() << "the tmux tests run this inside tmux";
  TempDir dir;
  MachineConfig config;
  MediumArg a;
  a.path = dir.Sub("one");
  a.label = "DEMO";
  config.boxA = {a};
  if (std::getenv("TARN_DEMO_B")) {
    MediumArg b;
    b.path = dir.Sub("two");
    b.label = "SECOND";
    config.boxB = {b};
    config.driveB = true;
    config.floppies = 2;
  }
  if (const char* keys = std::getenv("TARN_DEMO_KEYS")) config.keysFile = keys;
  config.noColor = std::getenv("NO_COLOR") != nullptr;
  if (const char* charset = std::getenv("TARN_DEMO_CHARSET"))
    config.charset = std::string(charset) == "ascii" ? Charset::kAscii : Charset::kAcs;
  if (const char* line = std::getenv("TARN_DEMO_STATUS_LINE"))
    config.statusLine = std::string(line) == "on" ? StatusLineMode::kOn : StatusLineMode::kOff;
  int status = machine::Run(config, DemoProgram);
  std::printf("demo status %d\n", status);
}

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test starts a session without
    // tmux.
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  TempDir dir;
};

TEST_F(Terminal, DrawsTheScreenAndDecodesKeys) {
  Tmux tmux(dir, 80, 26, DemoCommand());
  ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("\u2554\u2550\u2550"), std::string::npos) << screen;
  // Control bytes in video memory show as their glyphs and do nothing.
  EXPECT_NE(screen.find("bytes \u2190[2J\u2022\u266A end"), std::string::npos) << screen;
  EXPECT_NE(screen.find("A: DEMO 1/1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("F12/Ctrl-]: disks"), std::string::npos) << screen;
  struct Case {
    const char* keys;
    const char* code;
  };
  const Case cases[] = {
      {"Enter", "1C0D"},  {"a", "1E61"},     {"M-h", "2300"},    {"Escape", "011B"},
      {"Up", "4800"},     {"Left", "4B00"},  {"Home", "4700"},   {"End", "4F00"},
      {"PPage", "4900"},  {"NPage", "5100"}, {"IC", "5200"},     {"DC", "5300"},
      {"C-Home", "7700"}, {"C-End", "7500"}, {"BSpace", "0E08"}, {"Tab", "0F09"},
      {"F1", "3B00"},     {"F11", "8500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    tmux.Keys(c.keys);
    EXPECT_TRUE(tmux.WaitFor(std::string("key ") + c.code)) << tmux.Screen();
  }
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.WaitFor("Stopped by Ctrl-C", true)) << tmux.Screen();
  // The final screen stays in the terminal after it is restored.
  screen = tmux.Screen();
  EXPECT_NE(screen.find("key 2E03"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("F12/Ctrl-]: disks"), std::string::npos) << screen;
}

TEST_F(Terminal, SigintActsAsCtrlBreak) {
  Tmux tmux(dir, 80, 26, DemoCommand());
  ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
  // Sent from outside the terminal, so no key goes with it and the demo must see the break alone.
  ASSERT_EQ(std::system(("kill -INT " + tmux.Pid()).c_str()), 0);
  EXPECT_TRUE(tmux.WaitFor("Ctrl-Break seen", true)) << tmux.Screen();
}

TEST_F(Terminal, SigtermAndSighupEndTheRunAndRestoreTheTerminal) {
  for (const char* signal : {"TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    Tmux tmux(dir, 80, 26, DemoCommand());
    ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
    ASSERT_EQ(std::system(("kill -" + std::string(signal) + " " + tmux.Pid()).c_str()), 0);
    // Back on the shell's screen, with the final PC screen printed into it.
    std::string status = std::string("demo status ") + (signal[0] == 'T' ? "143" : "129");
    ASSERT_TRUE(tmux.WaitFor(status, true)) << tmux.Screen();
    std::string screen = tmux.Screen();
    EXPECT_NE(screen.find("RUN      ] TerminalDemo.Program"), std::string::npos) << screen;
    EXPECT_NE(screen.find("TERMINAL DEMO"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("F12/Ctrl-]"), std::string::npos) << screen;
    // No mode of the run is left on: keypad, cursor keys, the other screen.
    EXPECT_EQ(
        tmux.Run("display-message -p -t t '#{keypad_flag}#{keypad_cursor_flag}#{alternate_on}'"),
        "000\n");
  }
}

TEST_F(Terminal, ASmallTerminalWaitsForALargerOneAndLetsTheBreakKeysThrough) {
  Tmux tmux(dir, 80, 24, DemoCommand());
  ASSERT_TRUE(tmux.WaitFor("at least 80 x 25")) << tmux.Screen();
  tmux.Keys("Enter");
  tmux.Run("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(tmux.WaitFor("TERMINAL DEMO")) << tmux.Screen();
  // Keys typed at the message were not taken.
  EXPECT_EQ(tmux.Screen().find("key 1C0D"), std::string::npos);
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("key 1C0D")) << tmux.Screen();

  // Ctrl-C and Ctrl-Break (an interrupt) still reach the program.
  struct Case {
    const char* name;
    const char* keys;  // null: SIGINT
    const char* seen;
  };
  const Case cases[] = {{"Ctrl-C", "C-c", "Stopped by Ctrl-C"},
                        {"Ctrl-Break", nullptr, "Ctrl-Break seen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux small(dir, 79, 30, DemoCommand());
    ASSERT_TRUE(small.WaitFor("this one has 79 x 30")) << small.Screen();
    if (c.keys)
      small.Keys(c.keys);
    else
      ASSERT_EQ(std::system(("kill -INT " + small.Pid()).c_str()), 0);
    EXPECT_TRUE(small.WaitFor(c.seen, true)) << small.Screen();
    EXPECT_TRUE(small.WaitFor("demo status 0", true)) << small.Screen();
  }
}

// Without a row of its own the status line shows while F11 is held (each key
// repeat keeps it) and while the disk menu is open; off hides it at any size,
// and on needs the row.
TEST_F(Terminal, AHiddenStatusLineShowsWhileF11IsHeld) {
  struct Case {
    const char* name;
    const char* env;
    int rows;
    bool covers;  // the status line is drawn over the PC screen's last row
  };
  const Case cases[] = {
      {"auto on 25 rows", "TARN_DEMO_LAST_ROW=1", 25, true},
      {"off on 26 rows", "TARN_DEMO_LAST_ROW=1 TARN_DEMO_STATUS_LINE=off", 26, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux(dir, 80, c.rows, DemoCommand(c.env));
    ASSERT_TRUE(tmux.WaitFor("LAST ROW")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("A: DEMO 1/1"), std::string::npos) << tmux.Screen();
    for (int i = 0; i < 8; ++i) {
      tmux.Keys("F11");
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::string screen = tmux.Screen();
      EXPECT_NE(screen.find("A: DEMO 1/1"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("LAST ROW") == std::string::npos, c.covers) << screen;
    }
    // Let go, the PC screen's row comes back; F11 never reached the program.
    ASSERT_TRUE(tmux.WaitFor("LAST ROW")) << tmux.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(tmux.Screen().find("A: DEMO 1/1"), std::string::npos) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("key "), std::string::npos) << tmux.Screen();

    tmux.Keys("F12");
    ASSERT_TRUE(tmux.WaitFor("eject")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("A: DEMO 1/1"), std::string::npos) << tmux.Screen();
    tmux.Keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(tmux.WaitFor("LAST ROW")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("A: DEMO 1/1"), std::string::npos) << tmux.Screen();
  }
  Tmux on(dir, 80, 25, DemoCommand("TARN_DEMO_STATUS_LINE=on"));
  EXPECT_TRUE(on.WaitFor("and the status line need at least 80 x 26 characters;")) << on.Screen();
}

TEST_F(Terminal, F12ChangesTheMediumWithoutReachingTheProgram) {
  Tmux tmux(dir, 80, 26, DemoCommand());
  ASSERT_TRUE(tmux.WaitFor("A: DEMO 1/1")) << tmux.Screen();
  tmux.Keys("F12");
  ASSERT_TRUE(tmux.WaitFor("eject")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("* 1 one [DEMO]"), std::string::npos) << tmux.Screen();
  // A line names the menu's keys; End goes to the last entry, Home to the first.
  EXPECT_NE(tmux.Screen().find("Home End: move  Enter, 1: choose  Esc/F12: close"),
            std::string::npos)
      << tmux.Screen();
  tmux.Keys("End Home Down Down Enter");
  EXPECT_TRUE(tmux.WaitFor("A: (empty)")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("key "), std::string::npos) << tmux.Screen();
}

TEST_F(Terminal, TheInstallerShowsItsWelcomeAndLeavesTheAbortReadable) {
  TempDir disk;
  // The installer works on a directory of its own, apart from the fixture's, and the path is
  // quoted because the command goes through a shell.
  Tmux tmux(dir, 80, 26,
            std::string(TARN_BINARY) + " -A " + testing_support::ShellQuoted(disk.str()));
  ASSERT_TRUE(tmux.WaitFor("Welcome to the Tarnwell 3 Installation Program.")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("INSTALLATION PROGRAM for Tarnwell 3"), std::string::npos);
  tmux.Keys("Enter");
  // Ctrl-C is pressed after Enter has left the welcome, and the abort message must still be
  // readable after the installer ends.
  tmux.Keys("C-c");
  EXPECT_TRUE(tmux.WaitFor("--- Installation aborted. ---", true)) << tmux.Screen();
}

}  // namespace
}  // namespace machine
