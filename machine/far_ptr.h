#pragma once

#include <cstdint>

namespace machine {

// A real-mode address. The offset word comes first, as it lies in memory.
struct FarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;

  uint32_t Linear() const { return (uint32_t(segment) << 4) + offset; }
  bool IsNull() const { return offset == 0 && segment == 0; }
};

}  // namespace machine
