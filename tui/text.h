#pragma once

// Text helpers of the installer: ASCII case (DOS names and labels know no
// other), comparisons ignoring it, bounded copies and DOS paths.

#include <cstddef>

// A DOS path buffer: drive, directory and name with their terminator.
constexpr int kPathSize = 144;

// Only a-z and A-Z change: bytes of 128 and above are no letters here.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Two whole texts equal but for the case of ASCII letters.
bool SameNoCase(const char* a, const char* b);
// Their first n characters likewise (both at least n long, or ending alike).
bool SameNoCase(const char* a, const char* b, size_t n);
// Copies text into a buffer of size bytes, cut to fit and always terminated.
void CopyBounded(char* dst, const char* src, size_t size);
// Appends a backslash unless path already ends in one (an empty path gets
// one), then name, within kPathSize bytes; returns path.
char* AppendPath(char* path, const char* name);
// The part of a DOS path after its last backslash, or all of it.
const char* BaseName(const char* path);
