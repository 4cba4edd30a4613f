#pragma once

// Text helpers of the machine: ASCII case (DOS names know no other), names
// compared ignoring it, FCB name patterns, volume labels, host path names,
// and host calls retried after a signal.

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace machine {

// Only a-z and A-Z change, whatever the host's locale makes of other bytes.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// Two 11-character FCB names (name and extension blank-padded; a shorter text
// counts as padded): '?' in the pattern matches any character, letters match
// either case.
inline bool MatchesFcbPattern(std::string_view pattern, std::string_view name) {
  constexpr size_t kFcbChars = 11;
  for (size_t i = 0; i < kFcbChars; ++i) {
    char want = i < pattern.size() ? pattern[i] : ' ';
    char have = i < name.size() ? name[i] : ' ';
    if (want != '?' && AsciiUpper(want) != AsciiUpper(have)) return false;
  }
  return true;
}

// A volume label as DOS keeps it: 11 characters, cut or padded with blanks.
inline std::string PadLabel(std::string_view text) {
  constexpr size_t kLabelChars = 11;
  std::string label(text.substr(0, kLabelChars));
  label.resize(kLabelChars, ' ');
  return label;
}

// The last part of a host path; a directory named with a trailing slash is
// still the directory's own name.
inline std::string HostBaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Calls a host function again while a signal interrupted it (-1 with EINTR).
template <typename Call>
auto RetryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace machine
