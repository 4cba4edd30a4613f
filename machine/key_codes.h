#pragma once

// The PC key codes that both the machine and the installer name; the
// installer sees this header as it sees far_ptr.h.

#include <cstdint>

namespace machine {

// PC key codes as INT 16h returns them: scan code in the high byte, the
// character in the low byte (0 for keys without one).
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyIns = 0x5200;
inline constexpr uint16_t kKeyDel = 0x5300;
inline constexpr uint16_t kKeyCtrlHome = 0x7700;
inline constexpr uint16_t kKeyCtrlEnd = 0x7500;
inline constexpr uint16_t kKeyCtrlC = 0x2E03;
inline constexpr uint16_t kKeyAltH = 0x2300;
inline constexpr uint16_t kKeyF11 = 0x8500;
inline constexpr uint16_t kKeyF12 = 0x8600;

}  // namespace machine
