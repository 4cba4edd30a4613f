// Placeholder until the keyboard lands: lets the tree link.
#include "machine/io/keyboard.h"

#include "machine/machine.h"

namespace machine {

uint16_t Keyboard::ReadKey() {
  if (buffer_.empty() && machine_.presenter) machine_.presenter->WaitForKey();
  if (buffer_.empty()) Terminate(75);
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  return k;
}

bool Keyboard::KeyWaiting(uint16_t* key) {
  if (buffer_.empty()) return false;
  *key = buffer_.front();
  return true;
}

}  // namespace machine
