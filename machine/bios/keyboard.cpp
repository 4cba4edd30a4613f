#include "machine/bios/keyboard.h"

#include "machine/exit_status.h"
#include "machine/program_exit.h"

namespace machine {

uint16_t Keyboard::ReadKey() {
  bool peeked = peeked_;
  peeked_ = false;
  bool waited = false;
  // A source brings a key or ends the run; without one no key can come.
  while (buffer_.empty()) {
    if (!source_) Terminate(kExitKeysExhausted);
    waited = true;
    if (waitHook_) waitHook_();
    waiting_ = true;
    source_->WaitForKey();
    waiting_ = false;
  }
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  // 0000h is the mark Ctrl-Break leaves, not a key of its own.
  if (listener_ && k != 0 && (waited || !peeked)) listener_->KeyTaken(k);
  return k;
}

bool Keyboard::KeyWaiting(uint16_t* key) {
  if (buffer_.empty()) return false;
  *key = buffer_.front();
  peeked_ = true;
  return true;
}

void Keyboard::Type(uint16_t key) {
  if (buffer_.size() >= kBufferKeys) {
    if (source_) source_->Beep();
    return;
  }
  buffer_.push_back(key);
}

void Keyboard::CtrlBreak() {
  if (listener_) listener_->BreakTyped(waiting_);
  buffer_.clear();
  RaiseBreak();
  buffer_.push_back(0x0000);
}

}  // namespace machine
