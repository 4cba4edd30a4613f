/*
 * Draws the PC's text screen, a status line and dialog boxes on a terminal through a curses
 * library loaded at run time. Open prepares curses and must succeed before any drawing. Render
 * compares video memory with the cells last drawn, passes the changed ones through PutCell, which
 * picks colours and glyphs, and ends in Show, whose refresh sends them to the terminal. The record
 * of drawn cells must be reset with Repaint or Invalidate whenever something else has written over
 * the screen.
 */
#include "machine/frontend/terminal_screen.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/bios/video.h"
#include "machine/cp437.h"
#include "machine/frontend/curses_library.h"
#include "machine/frontend/terminal_glyphs.h"
#include "machine/frontend/utf8.h"

namespace machine {
namespace {

// The PC's colours in the xterm 256-colour cube, and their nearest ANSI colour.
constexpr short kPcRgb[16] = {16, 19, 34, 37, 124, 127, 130, 145,
                              59, 63, 83, 87, 203, 207, 227, 231};
// PC colours have blue in bit 0 and red in bit 2, ANSI the reverse, so the order differs: PC 1 is
// COLOR_BLUE, which is 4.
constexpr short kPcToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Colours { kNone, kEight, kSixteen, kCube };

// tigetstr answers null or -1 when there is no such string; both become empty here. It needs a
// terminal set up by newterm first.
std::string Capability(const CursesLibrary& c, const char* name) {
  char* s = c.tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

struct TerminalScreen::Curses {
  const CursesLibrary* api = nullptr;  // set by Open
  SCREEN* screen = nullptr;
  Colours colours = Colours::kNone;

  // pc is 0 to 15. With sixteen colours bright red, 12, gives 1 + 8 = 9; with eight the intensity
  // bit is dropped and Style adds bold instead.
  short Colour(int pc) const {
    if (colours == Colours::kCube) return kPcRgb[pc];
    if (colours == Colours::kSixteen) return short(kPcToAnsi[pc & 7] + (pc & 8 ? 8 : 0));
    return kPcToAnsi[pc & 7];
  }

  // Pair 0 is the terminal's own default, so numbering starts at 1. The highest is 1 + 7 * 16 + 15
  // = 128, or 1 + 7 * 8 + 7 = 64 with eight colours, hence the 129 and 65 pairs SetUpColours asks
  // for.
  short PairOf(int fg, int bg) const {
    if (colours == Colours::kEight) return short(1 + bg * 8 + (fg & 7));
    return short(1 + bg * 16 + fg);
  }

  void SetUpColours() {
    const CursesLibrary& c = *api;
    if (!c.has_colors() || c.start_color() != OK) return;
    int colors = *c.COLORS, pairs = *c.COLOR_PAIRS;
    if (colors >= 256 && pairs >= 129)
      colours = Colours::kCube;
    else if (colors >= 16 && pairs >= 129)
      colours = Colours::kSixteen;
    else if (colors >= 8 && pairs >= 65)
      colours = Colours::kEight;
    else
      return;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        // Bright foregrounds share the pair of their dark colour here, so a second init_pair would
        // be redundant.
        if (colours == Colours::kEight && fg >= 8) continue;
        c.init_pair(PairOf(fg, bg), Colour(fg), Colour(bg));
      }
    }
  }

  // The curses rendition of a PC attribute; blink is not shown.
  void Style(uint8_t attr, Display display, attr_t* a, short* pair) const {
    *a = A_NORMAL;
    *pair = 0;
    // The attribute is first reduced to those the adapter knows, then goes through the colour code
    // below. For example, 0x09 becomes an underline with 0x0F, and 0x17 becomes plain 0x07.
    if (display == Display::kMono) {
      // The monochrome adapter: reverse, invisible, underline and intensity.
      int fg = attr & 7, bg = (attr >> 4) & 7;
      uint8_t bright = attr & 8;
      if (bg == 7 && fg == 0)
        attr = uint8_t(0x70 | bright);
      else if (bg == 0 && fg == 0)
        attr = 0x00;
      else {
        if (fg == 1 && bg == 0) *a |= A_UNDERLINE;
        attr = uint8_t(0x07 | bright);
      }
    }
    // The background mask drops bit 7, the blink bit.
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    switch (colours) {
      case Colours::kNone:
        // Without colours any background but black shows as reverse: 0x1F is reverse and bold.
        if (bg != 0) *a |= A_REVERSE;
        if (fg & 8) *a |= A_BOLD;
        break;
      case Colours::kEight:
        if (fg & 8) *a |= A_BOLD;
        *pair = PairOf(fg, bg);
        break;
      default:
        *pair = PairOf(fg, bg);
        break;
    }
  }
};

TerminalScreen::TerminalScreen()
    : curses_(std::make_unique<Curses>()), shown_(size_t(kRows * kCols), -1) {}

TerminalScreen::~TerminalScreen() { Close(); }

bool TerminalScreen::Open(const MachineConfig& config, std::string* error) {
  display_ = config.display;
  statusLine_ = config.statusLine;
  // The locale must be set before the code set is asked for, or the answer would be that of the
  // "C" locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  charset_ = ChosenCharset(config.charset, codeset);
  // Keys arrive in the locale's encoding even when the output is set to ASCII or line drawing.
  utf8Input_ = charset_ == Charset::kUtf8 || (codeset && std::strcmp(codeset, "UTF-8") == 0);
  // Wide-character output in UTF-8 needs a UTF-8 character type.
  if (charset_ == Charset::kUtf8 && (!codeset || std::strcmp(codeset, "UTF-8") != 0))
    std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string why;
  curses_->api = LoadCursesLibrary(&why);
  if (!curses_->api) {
    *error = "the terminal needs curses: " + why;
    return false;
  }
  const CursesLibrary& c = *curses_->api;
  curses_->screen = c.newterm(nullptr, stdout, stdin);
  bool addressable = curses_->screen && !Capability(c, "cup").empty();
  if (!addressable) {
    Close();
    const char* term = std::getenv("TERM");
    *error = std::string("cannot use the terminal (TERM=") + (term ? term : "") +
             "): its type is unknown or it cannot move the cursor";
    return false;
  }
  // Raw mode delivers Ctrl-C as a byte to decode instead of a signal.
  c.raw();
  c.noecho();
  c.nonl();
  if (!config.noColor) curses_->SetUpColours();
  reset_.clear();
  // Collected now, while the capabilities can be looked up; one the terminal lacks adds nothing.
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset_ += Capability(c, cap);
  // The terminal stays the shell's until the first drawing, so that messages
  // before the run starts stay readable.
  c.endwin();
  return true;
}

void TerminalScreen::Close() {
  // Makes a second call harmless, so Open's failure path and the destructor can both call it.
  if (!curses_->screen) return;
  const CursesLibrary& c = *curses_->api;
  // endwin leaves a hidden cursor hidden.
  if (!c.isendwin() && cursorShape_ != 1) c.curs_set(1);
  if (!c.isendwin()) c.endwin();
  c.delscreen(curses_->screen);
  curses_->screen = nullptr;
}

int TerminalScreen::Rows() const { return *curses_->api->LINES; }
int TerminalScreen::Columns() const { return *curses_->api->COLS; }
// Only kOn insists on the extra row; in the other modes kRows rows are enough.
bool TerminalScreen::TooSmall() const {
  int rows = statusLine_ == StatusLineMode::kOn ? kRows + 1 : kRows;
  return Rows() < rows || Columns() < kCols;
}

bool TerminalScreen::StatusBelow() const {
  return statusLine_ != StatusLineMode::kOff && Rows() > kRows;
}

// The row is kRows below the PC screen, kRows - 1 over its last row, or -1 when nothing is to be
// shown.
int TerminalScreen::StatusRow() const {
  if (StatusBelow()) return kRows;
  if (!statusOver_) return -1;
  // Hidden by --status-line off, it still takes the row below when there is one.
  return Rows() > kRows ? kRows : kRows - 1;
}

void TerminalScreen::SetStatusOver(bool over) {
  if (over == statusOver_) return;
  // Taken before the flag changes, since StatusRow depends on it.
  int was = StatusRow();
  statusOver_ = over;
  shownStatus_.clear();
  if (StatusRow() == was) return;
  // The PC screen's last row comes back from under the status line, or the
  // row below it is blank again.
  if (was == kRows - 1) std::fill_n(shown_.begin() + (kRows - 1) * kCols, kCols, -1);
  if (was == kRows) PutText(kRows, 0, std::u32string(size_t(std::max(Columns(), 0)), U' '), 0x07);
}

void TerminalScreen::Resize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    curses_->api->resize_term(ws.ws_row, ws.ws_col);
  Invalidate();
}

// Repaint only makes every cell be handed to curses again, which still sends just the differences;
// wclear makes the next refresh redraw the whole terminal.
void TerminalScreen::Invalidate() {
  Repaint();
  curses_->api->wclear(*curses_->api->stdscr);
}

void TerminalScreen::Repaint() {
  std::fill(shown_.begin(), shown_.end(), -1);
  shownStatus_.clear();
}

void TerminalScreen::PutCell(int row, int col, char32_t ch, uint8_t attr) {
  attr_t a;
  short pair;
  curses_->Style(attr, display_, &a, &pair);
  TerminalGlyph glyph = GlyphFor(ch, charset_);
  // Without this attribute a line would appear as its letter, such as 'q'.
  if (glyph.lineDrawing) a |= A_ALTCHARSET;
  wchar_t text[2] = {wchar_t(glyph.ch), L'\0'};
  const CursesLibrary& c = *curses_->api;
  cchar_t cc;
  c.setcchar(&cc, text, a, pair, nullptr);
  c.mvwadd_wch(*c.stdscr, row, col, &cc);
}

void TerminalScreen::ShowTooSmall() {
  const CursesLibrary& c = *curses_->api;
  c.werase(*c.stdscr);
  bool withStatus = statusLine_ == StatusLineMode::kOn;
  char lines[3][96];
  std::snprintf(lines[0], sizeof lines[0], "The PC screen%s need%s at least %d x %d characters;",
                withStatus ? " and the status line" : "", withStatus ? "" : "s", kCols,
                withStatus ? kRows + 1 : kRows);
  std::snprintf(lines[1], sizeof lines[1], "this one has %d x %d. Enlarge it to go on.", Columns(),
                Rows());
  std::snprintf(lines[2], sizeof lines[2], "Ctrl-C and Ctrl-Break still reach the program.");
  for (int row = 0; row < 3; ++row) c.mvwaddstr(*c.stdscr, row, 0, lines[row]);
  c.wrefresh(*c.stdscr);
}

// Cells are pairs of character and attribute, columns to a row. In a 40-column mode row 2, column
// 5 starts at byte (2 * 40 + 5) * 2 = 170, and the columns from 40 on are drawn blank.
void TerminalScreen::DrawCells(const uint8_t* cells, int columns) {
  // The row under the status line is left as it is until the line goes.
  int rows = StatusRow() == kRows - 1 ? kRows - 1 : kRows;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      uint8_t ch = ' ', attr = 0x07;
      if (col < columns) {
        ch = cells[(row * columns + col) * 2];
        attr = cells[(row * columns + col) * 2 + 1];
      }
      // 'A' in attribute 0x07 is 0x0741. Values are never negative, so -1 in shown_ matches no
      // cell and forces a draw.
      int32_t value = ch | (attr << 8);
      int32_t& seen = shown_[size_t(row * kCols + col)];
      if (seen == value) continue;
      seen = value;
      PutCell(row, col, Cp437ToUnicode(ch), attr);
    }
  }
}

void TerminalScreen::DrawStatus(const std::string& text) {
  int row = StatusRow();
  // Only the text is compared, so a change of width needs the Invalidate that Resize does.
  if (row < 0 || text == shownStatus_) return;
  shownStatus_ = text;
  std::u32string shown = ShownCharacters(text);
  int columns = Columns();
  // Cut or padded in characters, not UTF-8 bytes; the padding wipes what a longer text left
  // behind.
  shown.resize(size_t(std::max(columns, 0)), U' ');
  for (int col = 0; col < columns; ++col) PutCell(row, col, shown[size_t(col)], 0x70);
}

void TerminalScreen::Render(const Video& video, const std::string& status) {
  if (TooSmall()) {
    tooSmall_ = true;
    ShowTooSmall();
    return;
  }
  if (tooSmall_) {
    tooSmall_ = false;
    // The message overwrote the screen without updating shown_, so everything must be drawn again.
    Invalidate();
  }
  DrawCells(video.Cells(), video.Columns());
  DrawStatus(status);
  int row = video.CursorRow(), col = video.CursorCol();
  // The status line may lie over the cursor's row, where a cursor would seem to belong to it.
  bool covered = row == StatusRow();
  if (!video.CursorVisible() || row >= kRows || col >= video.Columns() || covered)
    return Show(-1, -1);
  int start = video.CursorStart() & 0x1F, end = video.CursorEnd() & 0x1F;
  Show(row, col, (start <= end && end - start >= 3) ? 2 : 1);
}

// Text past the right edge is dropped, not wrapped. shown_ is not updated, so the PC cells
// underneath return only after a Repaint.
void TerminalScreen::PutText(int row, int col, std::u32string_view text, uint8_t attr) {
  int columns = Columns();
  for (size_t i = 0; i < text.size() && col + int(i) < columns; ++i)
    PutCell(row, col + int(i), text[i], attr);
}

// The inside is blanked as well. width must be at least 1, as front and back need a character.
void TerminalScreen::Frame(int top, int left, int height, int width, uint8_t attr) {
  for (int r = 0; r < height; ++r) {
    bool edge = r == 0 || r == height - 1;
    char32_t first = r == 0 ? U'\u250C' : r == height - 1 ? U'\u2514' : U'\u2502';
    char32_t last = r == 0 ? U'\u2510' : r == height - 1 ? U'\u2518' : U'\u2502';
    std::u32string line(size_t(width), edge ? U'\u2500' : U' ');
    line.front() = first;
    line.back() = last;
    PutText(top + r, left, line, attr);
  }
}

void TerminalScreen::Show(int row, int col, int shape) {
  const CursesLibrary& c = *curses_->api;
  if (row < 0) {
    // A hidden cursor is parked under the PC screen, or on the last row when there is none below.
    c.wmove(*c.stdscr, std::min(kRows, Rows() - 1), kCols - 1);
    shape = 0;
  } else {
    c.wmove(*c.stdscr, row, col);
  }
  if (shape != cursorShape_) {
    cursorShape_ = shape;
    c.curs_set(shape);
  }
  c.wrefresh(*c.stdscr);
}

void TerminalScreen::Beep() {
  // Silent before the first drawing and after Close, while the terminal is not in curses mode.
  if (curses_->screen && !curses_->api->isendwin()) curses_->api->beep();
}

}  // namespace machine
