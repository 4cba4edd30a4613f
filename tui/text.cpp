/*
 * Compares, copies and joins zero-terminated texts in buffers that the caller owns, without
 * allocating.
 */
#include "tui/text.h"

#include <cstring>

bool SameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
  return *a == *b;
}

bool SameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

void CopyBounded(char* dst, const char* src, size_t size) {
  // size must be at least 1, since size - 1 would wrap around at 0.
  size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

char* AppendPath(char* path, const char* name) {
  size_t len = std::strlen(path);
  if (len == 0 || path[len - 1] != '\\') {
    if (len + 1 < size_t(kPathSize)) {
      path[len++] = '\\';
      path[len] = '\0';
    }
  }
  // strncat adds the terminator beyond room, hence the 1 taken off: a len of 10 leaves 133.
  size_t room = size_t(kPathSize) - 1 - len;
  std::strncat(path, name, room);
  return path;
}

const char* BaseName(const char* path) {
  const char* cut = std::strrchr(path, '\\');
  return cut ? cut + 1 : path;
}
