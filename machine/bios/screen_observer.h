#pragma once

namespace machine {

// What hears of the console while the program works between key waits: a
// front end may redraw the screen now and then, and sounds the bell.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // The machine did work (DOS moved file data); a front end may redraw.
  virtual void Tick() {}
  // The bell: DOS output of 07h.
  virtual void Beep() {}
};

}  // namespace machine
