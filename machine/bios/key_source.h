#pragma once

namespace machine {

// Where the BIOS keyboard's keys come from: a terminal, a key script, a page.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The program waits for a key and the BIOS buffer is empty: bring the next
  // key into it (Keyboard::Type, or Keyboard::CtrlBreak). May end the run
  // (ProgramExit).
  virtual void WaitForKey() = 0;
  // The BIOS refused a key: its buffer is full.
  virtual void Beep() {}
};

}  // namespace machine
