#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// UTF-8 read one byte at a time, as it comes from the terminal.
class Utf8Decoder {
 public:
  // True with *cp when byte completes a character. A byte that cannot start
  // one gives U+FFFD; a character cut short by a new start is dropped.
  bool Feed(uint8_t byte, char32_t* cp);
  bool Pending() const { return need_ > 0; }
  void Reset() { need_ = 0; }

 private:
  int need_ = 0;
  char32_t value_ = 0;
};

// A text's characters as the screen may show them: bad bytes and control
// characters as '?'.
std::u32string ShownCharacters(std::string_view utf8);

}  // namespace machine
