#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/config.h"

namespace machine {

class Video;

// The terminal as the PC's display: the 80 x 25 cells of video memory in the
// top rows, a status line below them, and boxes drawn over them. Colours,
// attributes and characters are rendered as the terminal can show them.
class TerminalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Sets the terminal of standard input and output up (it stays the shell's
  // until the first drawing); false with *error for a terminal that has no
  // known type or cannot address its cursor.
  bool Open(const MachineConfig& config, std::string* error);
  // Gives the terminal back to the shell (the PC screen is left).
  void Close();
  // What puts the terminal back as the shell had it, for a signal handler.
  const std::string& ResetSequence() const { return reset_; }
  // The terminal sends UTF-8 (its locale's code set, or --charset utf8).
  bool Utf8Input() const { return utf8Input_; }

  int Rows() const;
  int Columns() const;
  // Too small for the PC screen, or for the status line below it when that
  // must show (--status-line on).
  bool TooSmall() const;
  // The status line has a row of its own below the PC screen.
  bool StatusBelow() const;
  // Without a row of its own, the status line is drawn over the PC screen's
  // last row while over is set (a key held for it, the disk menu).
  void SetStatusOver(bool over);
  // The size changed: read it again and redraw everything next time.
  void Resize();
  void Invalidate();
  // Draws every cell again next time, over whatever was drawn on them.
  void Repaint();

  // Draws the PC screen from video memory, the status line and the cursor,
  // or a message while the terminal is too small.
  void Render(const Video& video, const std::string& status);
  // Cells of columns width (character and attribute bytes) in the top rows.
  void DrawCells(const uint8_t* cells, int columns);
  // UTF-8 text over the whole width of the status line's row, when it has one now.
  void DrawStatus(const std::string& text);

  // Characters at a place, in a PC attribute; cut at the screen's edge.
  void PutText(int row, int col, std::u32string_view text, uint8_t attr);
  // A framed box of blanks in a PC attribute.
  void Frame(int top, int left, int height, int width, uint8_t attr);
  // Puts the cursor at a place (-1: hides it) and shows what was drawn.
  void Show(int row, int col, int shape = 1);
  void Beep();

 private:
  struct Curses;
  void PutCell(int row, int col, char32_t ch, uint8_t attr);
  void ShowTooSmall();
  // The row the status line is drawn on now; -1 while it is hidden.
  int StatusRow() const;

  std::unique_ptr<Curses> curses_;
  Display display_ = Display::kColor;
  Charset charset_ = Charset::kUtf8;
  StatusLineMode statusLine_ = StatusLineMode::kAuto;
  bool statusOver_ = false;
  bool utf8Input_ = true;
  std::string reset_;
  std::vector<int32_t> shown_;
  std::string shownStatus_;
  bool tooSmall_ = false;
  int cursorShape_ = -1;
};

}  // namespace machine
