#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/bios/video.h"
#include "machine/frontend/sauce.h"

namespace machine {

// The screen as 25 lines of 24-bit-colour escape sequences and UTF-8 text,
// each line ending in a reset and a line feed (what `cat` shows in a terminal).
std::string ScreenAnsiUtf8(const Video& video);

// The screen as PC ANSI viewers read it: code page 437 bytes in ANSI.SYS
// colours (bold for a bright foreground, blink for a bright background), all
// 80 cells of each row with no line end, as a viewer wraps after the 80th,
// then the SAUCE record. Bytes a viewer or terminal would act on (ESC, the
// end-of-file mark, line ends, BEL) are written as look-alikes.
std::string ScreenAnsiSys(const Video& video, const SauceInfo& sauce);

// Draws the PC screen and a status line below it (80 x 26) into a terminal
// that takes escape sequences: each Update gives the bytes that bring the
// terminal from what it showed to the screen now, only the cells that changed.
class AnsiScreenUpdater {
 public:
  static constexpr int kRows = Video::kRows + 1;
  static constexpr int kCols = 80;

  // Without colour, attributes become bold and reverse video only.
  explicit AnsiScreenUpdater(bool colour = true) : colour_(colour) {}

  // The bytes for the screen now; empty when nothing changed. status is
  // UTF-8 (control characters are shown as '?'); null leaves the status row
  // alone, for a terminal without one.
  std::string Update(const Video& video, const std::string* status);
  std::string Update(const Video& video, const std::string& status) {
    return Update(video, &status);
  }
  // Forgets what the terminal shows, so that the next update draws it all.
  void Invalidate();

 private:
  void Put(std::string* out, int row, int col, char32_t ch, uint8_t attr);

  bool colour_;
  bool mono_ = false;
  // What each cell shows; empty until the first update, as in a run that
  // records no terminal, where it is never needed.
  std::vector<uint64_t> shown_;
  int attr_ = -1;  // the rendition the terminal has now; -1 unknown
  int row_ = -1, col_ = -1;
};

// The escape sequence that renders a PC attribute.
std::string AnsiAttribute(uint8_t attr, bool colour, bool mono);

}  // namespace machine
