/*
 * Backs the machine's address space with one zeroed heap block.
 */
#include "machine/memory.h"

#include <cstdlib>

namespace machine {

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
  if (!bytes_) std::abort();
}

Memory::~Memory() { std::free(bytes_); }

uint8_t* Memory::At(uint32_t linear, size_t len) {
  // Comparing against kSize - linear keeps a huge len from wrapping.
  if (linear > kSize || len > kSize - linear) return nullptr;
  return bytes_ + linear;
}

}  // namespace machine
