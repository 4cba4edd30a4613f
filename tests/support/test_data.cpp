/*
 * Makes repeatable fixture bytes from a number or a text and searches texts for a part.
 */
#include "support/test_data.h"

namespace testing_support {

std::string Pattern(size_t size, uint64_t seed) {
  // A 64-bit linear congruential generator; its top byte is well mixed.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0xCBF29CE484222325ull;
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    b = char(state >> 56);
  }
  return bytes;
}

std::string Pattern(size_t size, std::string_view seed) {
  // FNV-1a over the text gives the numeric seed. The cast to uint8_t keeps bytes from 80h up the
  // same whether char is signed or not.
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : seed) hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
  return Pattern(size, hash);
}

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace testing_support
