#pragma once

#include <cstdint>

namespace machine {

// What the page hands the machine when it waits for a key, packed in one
// number: the kind in the top byte, a drive letter in the next, a value in
// the low 16 bits. web/tarninst.js packs them the same way.
enum class WebEventKind : uint8_t {
  kKey = 0,        // value: the PC key code
  kBreak = 1,      // Ctrl-Break
  kMenuItem = 2,   // value: the drive's disk menu item, as the status lists them
  kNextMedia = 3,  // every drive with several media to its next one
  kAutoDisks = 4,  // value: 1 to put the disks asked for into the drives, 0 to stop
  kStop = 5,       // the page ends the run, as SIGTERM does
};

struct WebEvent {
  WebEventKind kind;
  char drive;
  uint16_t value;
};

inline WebEvent UnpackWebEvent(uint32_t packed) {
  return {WebEventKind(packed >> 24), char((packed >> 16) & 0xFF), uint16_t(packed & 0xFFFF)};
}

}  // namespace machine
