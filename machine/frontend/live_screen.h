#pragma once

#include <chrono>
#include <string>

#include "machine/bios/video.h"
#include "machine/config.h"
#include "machine/frontend/screen_ansi.h"

namespace machine {

class Machine;

// The line below the PC screen as it stands now: drives, the disk asked for,
// the bytes copied.
std::string StatusLineNow(Machine& machine);

// An unattended run drawn into the terminal as it goes (--show): the PC
// screen and the status line on the terminal's alternate screen, without a
// cursor and without echo; Stop gives the terminal back as it was, as does a
// signal that ends the program.
class LiveScreen {
 public:
  LiveScreen() = default;
  ~LiveScreen() { Stop(); }
  LiveScreen(const LiveScreen&) = delete;
  LiveScreen& operator=(const LiveScreen&) = delete;

  // Takes over standard output; false with *error when it is not a terminal.
  // The status line gets the row below the screen while the terminal has one
  // and statusLine does not say off.
  bool Start(bool colour, StatusLineMode statusLine, std::string* error);
  bool Active() const { return active_; }
  void Draw(const Video& video, const std::string& status);
  // Draws only when the last drawing is older than a moment (progress).
  bool Due() const;
  void Stop();

 private:
  bool active_ = false;
  StatusLineMode statusLine_ = StatusLineMode::kAuto;
  AnsiScreenUpdater screen_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace machine
