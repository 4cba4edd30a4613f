#include "machine/bios/keyboard.h"

#include "machine/frontend/presenter.h"
#include "machine/media/dir_file.h"
#include "machine/program_exit.h"

namespace machine {

uint16_t Keyboard::ReadKey() {
  // A presenter brings a key or ends the run; without one no key can come.
  while (buffer_.empty()) {
    if (!presenter_) Terminate(75);
    // Whatever the user may look at on the host while the program waits is written.
    SettleClosedFilesOrRemember();
    presenter_->WaitForKey();
  }
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  return k;
}

bool Keyboard::KeyWaiting(uint16_t* key) {
  if (buffer_.empty()) return false;
  *key = buffer_.front();
  return true;
}

void Keyboard::Type(uint16_t key) {
  if (buffer_.size() >= kBufferKeys) {
    if (presenter_) presenter_->Beep();
    return;
  }
  buffer_.push_back(key);
}

void Keyboard::CtrlBreak() {
  buffer_.clear();
  RaiseBreak();
  buffer_.push_back(0x0000);
}

}  // namespace machine
