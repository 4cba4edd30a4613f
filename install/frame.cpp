/*
 * Paints the fixed parts of the screen in text mode: the title box, the caption line on row 5 and
 * the key-help line on row 24. TitleScreen draws the whole frame once and picks its welcome text
 * by freshInstall, so the run mode must be decided before it is called. After that, each step
 * redraws just its caption, its key help or the work area.
 */
#include "install/frame.h"

#include <cstring>

#include "install/state.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/video.h"

// HelpMsg gets the array without a count, so the closing nullptr has to stay last; the empty
// strings are lines of the text.
const char* const welcomeFreshLines[] = {
    "Welcome to the Tarnwell 3 Installation Program.  This",
    "program will copy the necessary files from our master disks",
    "to your hard or floppy disk(s), and then allow you to choose",
    "a printer driver that supports your particular printer.",
    "",
    "You can also view the README file which contains information",
    "about program changes that may not be included in the manual.",
    "",
    nullptr,
};

const char* const welcomeAddLines[] = {
    "Welcome to the Tarnwell 3 Installation Program.  This",
    "program will allow you to add additional printer drivers to",
    "Tarnwell.  After the installation, your printer model",
    "will appear in a list whenever you configure Tarnwell.",
    "",
    "You can also view the README file which contains information",
    "about program changes that may not be included in the manual.",
    "",
    nullptr,
};

namespace {

constexpr int kLine = 0xC4;  // the single horizontal line of the PC character set

// The text is itself a ScrPrintf format, so a literal percent sign in it would be read as a
// directive.
struct KeyHelp {
  int column;
  const char* text;
};

// Types 1 to 3; every key name is highlighted in 70h.
const KeyHelp kKeyHelps[] = {
    {8, " Press %[ Alt-H ] for help, or %[ Ctrl-C ] to abort installation. "},
    {21, " Press %[ Ctrl-C ] to abort installation. "},
    {10, " Press %[\x18], %[\x19], %[ PgUp ], %[ PgDn ] to view file, %[ Esc ] to finish. "},
};

}  // namespace

void TitleScreen() {
  Rect screen = {0, 0, uint8_t(ScreenColumns() - 1), 24};
  ClearArea(&screen, kAttrNormal);
  ScrPrintf("%ws%ws", 0, 1, 80, 24, 3, 5, 74, 19);
  ScrPrintf("%c%wd", kAttrTitleBox, 5, 0, 70, 5);
  PrintCentred(1, "INSTALLATION PROGRAM for Tarnwell 3", kAttrTitle);
  PrintCentred(2, "Version 1.03", kAttrVersion);
  HelpMsg(freshInstall ? welcomeFreshLines : welcomeAddLines);
  ShowKeyHelp(2);
}

void ShowStep(const char* caption) {
  // The plain line is drawn over the old caption first, so a shorter caption leaves no remains and
  // a null one leaves just the line.
  ScrPrintf("%c%p%r%g", kAttrNormal, 6, 5, 40, kLine);
  if (caption) ScrPrintf("%p%[ %s ]", 6, 5, kAttrCaption, caption);
}

void ShowKeyHelp(int type) {
  ScrPrintf("%c%p%r%g", kAttrNormal, 6, 24, 68, kLine);
  // Any other type leaves the bare line, which erases the help; types 1 to 3 use entries 0 to 2.
  if (type < 1 || type > 3) return;
  const KeyHelp& help = kKeyHelps[type - 1];
  ScrPrintf("%c%p", kAttrNormal, help.column, 24);
  // Each %[ takes one attribute. Type 3 has five of them, types 1 and 2 have two and one, so a
  // text with more needs more arguments here.
  ScrPrintf(help.text, kAttrReverse, kAttrReverse, kAttrReverse, kAttrReverse, kAttrReverse);
}

void PrintCentred(int row, const char* text, int attr) {
  int spare = 80 - int(std::strlen(text));
  // Halves are rounded down on both sides of zero: 35 characters leave 45 spare and start at
  // column 22, while 83 leave -3 and start at -2, where plain division would give -1.
  int col = spare >= 0 ? spare / 2 : -((1 - spare) / 2);
  ScrPrintf("%c%p%s", attr, col, row, text);
}

void ClearWorkArea() {
  ClearArea(&workArea, kAttrNormal);
  ScrPrintf("%c%p%l", kAttrNormal, 7, 7);
}
