/*
 * Drives the drawing calls of the installer's screen on an emulated text display and compares what
 * they leave there with golden pictures, rows, characters and attributes. Positions count from 0,
 * and Char and Attr take the column before the row. The drawing code works on globals such as
 * freshInstall and currentWindow, so a test builds its ScreenMachine first and then sets what it
 * needs.
 */
#include "install/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/state.h"
#include "support/screen_machine.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

using testing_support::MatchesGolden;
using testing_support::ScreenMachine;

// The frame once start-up has shown the welcome page and bared the caption.
TEST(Frame, AfterStartUp) {
  ScreenMachine s;
  freshInstall = 1;
  // Queued beforehand because TitleScreen waits for a key on the welcome page; without one it
  // would not return here.
  s.Keys({kKeyEnter});
  TitleScreen();
  ShowStep(nullptr);
  EXPECT_TRUE(MatchesGolden(s.Screen(true), "install/golden/frame_fresh.txt"));

  // 35 characters centred in 80 columns start at (80 - 35) / 2 = 22, rounded down.
  EXPECT_EQ(s.Row(1).substr(22, 35), "INSTALLATION PROGRAM for Tarnwell 3");
  EXPECT_EQ(s.Char(21, 1), ' ');
  EXPECT_EQ(s.Row(2).substr(34, 12), "Version 1.03");
  EXPECT_EQ(s.Char(33, 2), ' ');
  EXPECT_EQ(s.Row(24).substr(21, 39), " Press  Ctrl-C  to abort installation. ");
  EXPECT_EQ(s.Char(20, 24), 0xC4);
  // The help starts at column 21 and " Press " fills 7 columns, so 28 is the first highlighted
  // cell.
  EXPECT_EQ(s.Attr(28, 24), 0x70);  // " Ctrl-C "
  // The outer box shows on row 1 only beside the title box.
  EXPECT_EQ(s.Row(1).substr(0, 8), " \xDA\xC4\xC4\xC4 \xBA ");
  EXPECT_EQ(s.Row(1).substr(72, 8), " \xBA \xC4\xC4\xC4\xBF ");
  EXPECT_EQ(s.Char(6, 0), 0xC9);
  EXPECT_EQ(s.Char(73, 4), 0xBC);
  EXPECT_EQ(s.Char(4, 5), 0xDA);
  EXPECT_EQ(s.Char(75, 23), 0xD9);
  EXPECT_EQ(s.Char(1, 24), 0xC0);
  EXPECT_EQ(s.Char(78, 24), 0xD9);
  EXPECT_EQ(s.Row(5).substr(4, 44), "\xDA" + std::string(43, '\xC4'));
  EXPECT_EQ(s.Attr(10, 1), 0x70);  // the title's 6Eh under the monochrome mapping
}

TEST(Frame, WelcomePages) {
  struct Case {
    const char* name;
    int fresh;
    const char* golden;
    const char* secondLine;
  } const cases[] = {
      {"fresh installation", 1, "install/golden/welcome_fresh.txt",
       "program will copy the necessary files from our master disks"},
      {"add printers", 0, nullptr, "program will allow you to add additional printer drivers to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenMachine s;
    freshInstall = int16_t(c.fresh);
    // No key is queued, so the run ends at the page's key wait with status 75 and the page stays
    // on the screen to be read.
    EXPECT_EQ(s.Catch(TitleScreen), 75);
    if (c.golden) {
      EXPECT_TRUE(MatchesGolden(s.Screen(), c.golden));
    }
    const std::string first = "Welcome to the Tarnwell 3 Installation Program.  This";
    EXPECT_EQ(s.Row(8).substr(9, first.size()), first);
    EXPECT_EQ(s.Row(9).substr(9, std::strlen(c.secondLine)), c.secondLine);
    EXPECT_EQ(s.Row(15).substr(5, 70), std::string(70, ' '));  // the eighth line is empty
  }
}

TEST(Frame, Caption) {
  ScreenMachine s({}, true);
  // The longer caption goes first, so the second must also restore the line where the old tail
  // stood.
  ShowStep("Building Printer List");
  ShowStep("Copying files");
  EXPECT_EQ(s.Row(5).substr(6, 40), " Copying files " + std::string(25, '\xC4'));
  EXPECT_EQ(s.Attr(6, 5), 0x03);
  // The caption and its two blanks take 15 columns, 6 to 20; column 21 is line again.
  EXPECT_EQ(s.Attr(20, 5), 0x03);
  EXPECT_EQ(s.Attr(21, 5), 0x07);
  EXPECT_EQ(currentWindow->textAttr, 0x07);  // the closing ] ends the highlight
  ShowStep(nullptr);
  EXPECT_EQ(s.Row(5).substr(6, 40), std::string(40, '\xC4'));
  EXPECT_EQ(s.Attr(6, 5), 0x07);
}

TEST(Frame, KeyHelp) {
  struct Case {
    int type;
    int column;
    std::string text;
  } const cases[] = {
      {0, 6, ""},
      {1, 8, " Press  Alt-H  for help, or  Ctrl-C  to abort installation. "},
      {2, 21, " Press  Ctrl-C  to abort installation. "},
      {3, 10, " Press \x18, \x19,  PgUp ,  PgDn  to view file,  Esc  to finish. "},
      {7, 6, ""},
  };
  ScreenMachine s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Leaves the text of type 3 in the row, so that types without help, 0 and 7, must wipe it.
    ShowKeyHelp(3);
    ShowKeyHelp(c.type);
    // No frame is drawn in this test, so columns 0 to 5 and 74 to 79 stay blank.
    std::string expected = std::string(6, ' ') + std::string(68, '\xC4') + std::string(6, ' ');
    expected.replace(size_t(c.column), c.text.size(), c.text);
    EXPECT_EQ(s.Row(24), expected);
  }
  ShowKeyHelp(3);
  EXPECT_EQ(s.Attr(16, 24), 0x07);
  EXPECT_EQ(s.Attr(17, 24), 0x70);  // the up arrow alone
  EXPECT_EQ(s.Attr(18, 24), 0x07);
}

TEST(Frame, PrintCentred) {
  // Built with true, the machine shows attributes as given: 1Eh goes in and 1Eh is read back.
  ScreenMachine s({}, true);
  PrintCentred(3, "abc", 0x1E);
  EXPECT_EQ(s.Row(3).substr(38, 3), "abc");
  EXPECT_EQ(s.Char(37, 3), ' ');
  EXPECT_EQ(s.Attr(38, 3), 0x1E);
}

}  // namespace
