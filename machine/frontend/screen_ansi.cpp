/*
 * Renders the PC screen as escape sequences, with CellAt giving the cells and CellColours the
 * meaning of their attributes. ScreenAnsiSys and ScreenAnsiUtf8 write a whole screen and keep
 * nothing. AnsiScreenUpdater remembers what each cell shows, where the cursor stands and which
 * attribute is in force; Update passes the cells through Put, which adds bytes only for those that
 * differ. Each rendition begins with a reset, so nothing of the one before it lingers.
 */
#include "machine/frontend/screen_ansi.h"

#include "machine/cp437.h"
#include "machine/frontend/pc_palette.h"
#include "machine/frontend/screen_cells.h"
#include "machine/frontend/screen_grid.h"
#include "machine/frontend/utf8.h"

namespace machine {
namespace {

// ANSI numbers its colours red 1, green 2, blue 4; the PC blue 1, red 4.
int AnsiColour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

// What stands in a file for a cell byte that a viewer or terminal acts on.
uint8_t Shown(uint8_t ch) {
  switch (ch) {
    case 0x00:
      return ' ';
    case 0x07:
      return 0xF9;
    case 0x1A:
      return '>';
    case 0x1B:
      return '<';
    default:
      return ch >= 0x08 && ch <= 0x0D ? '?' : ch;
  }
}

void AppendNumber(std::string* out, int n) { *out += std::to_string(n); }

void AppendRgb(std::string* out, const Rgb& c) {
  AppendNumber(out, c.r);
  *out += ';';
  AppendNumber(out, c.g);
  *out += ';';
  AppendNumber(out, c.b);
}

}  // namespace

std::string AnsiAttribute(uint8_t attr, bool colour, bool mono) {
  int fg, bg;
  CellColours(mono ? Display::kMono : Display::kColor, attr, &fg, &bg);
  std::string out = "\033[0";
  if (colour) {
    out += ";38;2;";
    AppendRgb(&out, kPcPalette[fg]);
    out += ";48;2;";
    AppendRgb(&out, kPcPalette[bg]);
  } else {
    if (fg & 8) out += ";1";
    // Without colour, any background but black turns into reverse video: 1Fh has foreground 15 and
    // background 1 and gives ESC[0;1;7m.
    if (bg != 0) out += ";7";
  }
  out += 'm';
  return out;
}

std::string ScreenAnsiSys(const Video& video, const SauceInfo& sauce) {
  std::string out;
  // No attribute byte equals -1, so the first cell writes its rendition; after that it carries
  // over from row to row.
  int attr = -1;
  for (int row = 0; row < Video::kRows; ++row) {
    for (int col = 0; col < kShownColumns; ++col) {
      ScreenCell cell = CellAt(video, row, col);
      if (cell.attr != attr) {
        attr = cell.attr;
        int fg, bg;
        CellColours(video.display(), cell.attr, &fg, &bg);
        out += "\033[0";
        if (fg & 8) out += ";1";
        if (bg & 8) out += ";5";
        // Attribute 1Eh has foreground 14 and background 1: bold, then 6 becomes ANSI 3 and 1
        // becomes 4, so ESC[0;1;33;44m.
        out += ";3" + std::to_string(AnsiColour(fg & 7)) + ";4" +
               std::to_string(AnsiColour(bg & 7)) + "m";
      }
      out += char(Shown(cell.ch));
    }
  }
  out += "\033[0m";
  AppendSauce(&out, sauce);
  return out;
}

std::string ScreenAnsiUtf8(const Video& video) {
  bool mono = video.display() == Display::kMono;
  std::string out;
  for (int row = 0; row < Video::kRows; ++row) {
    // The reset at the end of each line undoes the rendition, so every row must state its own
    // again.
    int attr = -1;
    for (int col = 0; col < kShownColumns; ++col) {
      ScreenCell cell = CellAt(video, row, col);
      if (cell.attr != attr) {
        attr = cell.attr;
        out += AnsiAttribute(cell.attr, true, mono);
      }
      AppendUtf8(&out, Cp437ToUnicode(cell.ch));
    }
    out += "\033[0m\n";
  }
  return out;
}

void AnsiScreenUpdater::Invalidate() {
  shown_.clear();
  attr_ = -1;
  row_ = col_ = -1;
}

void AnsiScreenUpdater::Put(std::string* out, int row, int col, char32_t ch, uint8_t attr) {
  // The attribute sits above the 32 bits of the character. No such value has all bits set, so the
  // fill in Update makes every cell count as changed.
  uint64_t value = uint64_t(ch) | uint64_t(attr) << 32;
  uint64_t& seen = shown_[size_t(row * kCols + col)];
  if (seen == value) return;
  // The cell counts as shown from here on, so the caller must send the bytes of each Update, in
  // order, or call Invalidate.
  seen = value;
  // Writing a cell moves the cursor one to the right, so a run of changed cells is placed once.
  // Terminal rows and columns count from 1.
  if (row != row_ || col != col_) {
    *out += "\033[";
    AppendNumber(out, row + 1);
    *out += ';';
    AppendNumber(out, col + 1);
    *out += 'H';
  }
  if (attr != attr_) {
    *out += AnsiAttribute(attr, colour_, mono_);
    attr_ = attr;
  }
  AppendUtf8(out, ch);
  row_ = row;
  // After the last column the terminal waits to wrap; place the cursor anew.
  col_ = col + 1 < kCols ? col + 1 : -1;
}

std::string AnsiScreenUpdater::Update(const Video& video, const std::string* status) {
  std::string out;
  if (shown_.empty()) shown_.assign(size_t(kRows * kCols), ~uint64_t(0));
  mono_ = video.display() == Display::kMono;
  for (int row = 0; row < Video::kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      ScreenCell cell = CellAt(video, row, col);
      Put(&out, row, col, Cp437ToUnicode(cell.ch), cell.attr);
    }
  }
  if (!status) return out;
  std::u32string line = ShownCharacters(*status);
  // Cut or padded to the full width, a shorter status wipes out what a longer one left.
  line.resize(kCols, U' ');
  for (int col = 0; col < kCols; ++col)
    Put(&out, Video::kRows, col, line[size_t(col)], kStatusAttr);
  return out;
}

}  // namespace machine
