/*
 * Turns UTF-8 into code points in two ways: a decoder that keeps a partial character between
 * calls, and a pass over a whole string that puts '?' for what cannot be shown.
 */
#include "machine/frontend/utf8.h"

namespace machine {

bool Utf8Decoder::Feed(uint8_t byte, char32_t* cp) {
  if (need_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      value_ = (value_ << 6) | (byte & 0x3F);
      if (--need_ > 0) return false;
      *cp = value_;
      return true;
    }
    // A character cut short is dropped; the byte starts afresh.
    need_ = 0;
  }
  int extra = byte < 0x80             ? 0
              : (byte & 0xE0) == 0xC0 ? 1
              : (byte & 0xF0) == 0xE0 ? 2
              : (byte & 0xF8) == 0xF0 ? 3
                                      : -1;
  if (extra < 0) {
    *cp = 0xFFFD;
    return true;
  }
  if (extra == 0) {
    *cp = byte;
    return true;
  }
  need_ = extra;
  // The mask keeps the lead byte's payload bits: for 0xE2, extra is 2 and 0x3F >> 2 is 0x0F, which
  // leaves 2.
  value_ = byte & (0x3F >> extra);
  return false;
}

std::u32string ShownCharacters(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    char32_t v = extra <= 0 ? b : char32_t(b & (0x3F >> extra));
    bool good = extra >= 0 && i + size_t(extra) < s.size();
    for (int k = 1; good && k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
      good = (c & 0xC0) == 0x80;
      v = (v << 6) | (c & 0x3F);
    }
    if (!good) {
      out += U'?';
      // Only one byte is skipped, so a stray continuation byte after a bad lead gets a '?' of its
      // own.
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    out += (v < 0x20 || (v >= 0x7F && v < 0xA0) || v > 0x10FFFF) ? U'?' : v;
  }
  return out;
}

}  // namespace machine
