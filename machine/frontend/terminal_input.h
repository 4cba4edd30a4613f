#pragma once

#include <deque>

#include "machine/frontend/key_decoder.h"

namespace machine {

// Keys from the terminal on standard input, with the signals that break in.
class TerminalInput {
 public:
  explicit TerminalInput(bool utf8) : decoder_(utf8) {}

  enum class Status {
    kNone,    // nothing within the time
    kKey,     // *event holds a key
    kResize,  // the terminal's size changed
    kBreak,   // Ctrl-Break is pending (terminal_signals::TakeBreak takes it)
    kEnd,     // the run is asked to end: a signal, or the terminal is gone
  };
  // Waits at most ms (0: only what is there).
  Status Next(int ms, KeyEvent* event);

 private:
  KeyDecoder decoder_;
  std::deque<KeyEvent> queue_;
  bool closed_ = false;
};

}  // namespace machine
