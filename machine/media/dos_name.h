#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace machine {

// DOS 8.3 names. The "NAME.EXT" form has no dot when the extension is empty;
// the FCB form is 11 characters, the name and the extension blank-padded.

// A valid DOS name: 1-8 name characters, an optional dot and 1-3 extension
// characters, none of them a control character, blank or one of ."/\[]:|<>+=;,*?
// Letters of either case are valid (compare with ToDosName); bytes from 80h up
// are valid characters, as on DOS.
bool IsValidDosName(std::string_view name);
// The upper-case "NAME.EXT" form of a valid name.
std::string ToDosName(std::string_view name);
// "NAME.EXT" to the 11-character FCB form, upper case, and back. A pattern's
// '*' fills the rest of its field with '?'; characters past a field are dropped.
std::string ToFcbName(std::string_view name);
std::string FromFcbName(std::string_view fcb11);
// The FCB form into 11 characters of the caller's, building no string.
using FcbChars = std::array<char, 11>;
FcbChars ToFcbChars(std::string_view name);
// The order of FCB names, bytes compared unsigned as in a string's order.
inline bool FcbLess(const FcbChars& a, const FcbChars& b) {
  return std::memcmp(a.data(), b.data(), a.size()) < 0;
}

// DOS wildcard match of a search pattern ("*.*", "A?C.K*") against a name in
// "NAME.EXT" form, both ignoring case: the pattern is expanded to FCB form
// ('*' fills the rest of its field with '?'), and '?' matches any character or
// the blank padding, so "*.*" matches a name without an extension.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace machine
