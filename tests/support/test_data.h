#pragma once

// Data and checks every kind of test uses: deterministic bytes for fixture
// files, and whether a screen or a message holds a text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

// size pseudo-random bytes, the same for the same seed and different for
// another one.
std::string Pattern(size_t size, uint64_t seed);
// The same with a seed named by a text (a file's name, say).
std::string Pattern(size_t size, std::string_view seed);

// True when text holds part.
bool Has(std::string_view text, std::string_view part);

}  // namespace testing_support
