#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "machine/bios/key_source.h"

namespace machine {

// The BIOS keyboard (INT 16h) and the break flag that Ctrl-Break (INT 1Bh) sets.
// Keys come from the key source the machine attaches: the terminal or a key script.
class Keyboard {
 public:
  // The BIOS buffer holds 15 keys; one more is refused with a beep.
  static constexpr size_t kBufferKeys = 15;

  Keyboard() = default;

  // The source ReadKey waits on; without one no key can come, and a wait ends
  // the run as a key script that ran out does.
  void SetKeySource(KeySource* source) { source_ = source; }
  // Runs before every wait for the source: the machine settles what the user
  // may look at on the host meanwhile.
  void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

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

  // A key typed into the BIOS buffer (the key sources do this).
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
  KeySource* source_ = nullptr;
  std::function<void()> waitHook_;
  std::deque<uint16_t> buffer_;
  bool breakPending_ = false;
  Listener* listener_ = nullptr;
  bool peeked_ = false;   // the program saw the first key waiting
  bool waiting_ = false;  // inside the source's wait for a key
};

}  // namespace machine
