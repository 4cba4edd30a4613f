#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace machine {

class Presenter;

// The BIOS keyboard (INT 16h) and the break flag that Ctrl-Break (INT 1Bh) sets.
// Keys come from the presenter: the terminal or a key script.
class Keyboard {
 public:
  // The BIOS buffer holds 15 keys; one more is refused with a beep.
  static constexpr size_t kBufferKeys = 15;

  // presenter is the machine's, which is set once the machine runs.
  explicit Keyboard(const std::unique_ptr<Presenter>& presenter) : presenter_(presenter) {}

  // AH=00h: waits for a key and takes it from the buffer.
  uint16_t ReadKey();
  // AH=01h: the key waiting in the buffer, without taking it.
  bool KeyWaiting(uint16_t* key);

  // A key typed into the BIOS buffer (the presenters do this).
  void Type(uint16_t key);
  // Ctrl-Break as the BIOS keyboard interrupt handles it: the buffer is
  // emptied, INT 1Bh runs, and 0000h goes into the buffer.
  void CtrlBreak();
  // INT 1Bh, as the BIOS raises it for Ctrl-Break: DOS acts on it at its next check.
  void RaiseBreak() { breakPending_ = true; }
  // DOS takes the pending break when it checks for one.
  bool TakeBreak() {
    bool b = breakPending_;
    breakPending_ = false;
    return b;
  }

 private:
  const std::unique_ptr<Presenter>& presenter_;
  std::deque<uint16_t> buffer_;
  bool breakPending_ = false;
};

}  // namespace machine
