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

  // Hears what a key script would have to type to replay the run.
  class Listener {
   public:
    virtual ~Listener() = default;
    // A key the program took by waiting for it, or from the buffer without
    // looking first: a scripted key arrives at the wait that reads it.
    virtual void KeyTaken(uint16_t key) = 0;
    // Ctrl-Break, while the program waited for a key or while it worked.
    virtual void BreakTyped(bool atWait) = 0;
  };

  void SetListener(Listener* listener) { listener_ = listener; }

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
  Listener* listener_ = nullptr;
  bool peeked_ = false;   // the program saw the first key waiting
  bool waiting_ = false;  // inside the presenter's wait for a key
};

}  // namespace machine
