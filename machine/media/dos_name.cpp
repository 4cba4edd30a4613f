#include "machine/media/dos_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "machine/text.h"

namespace machine {

namespace {

constexpr size_t kNameChars = 8;
constexpr size_t kExtChars = 3;

// Which bytes a DOS name may hold, looked up rather than searched for: every
// name of every directory scan is checked.
constexpr auto kValidNameByte = [] {
  std::array<bool, 256> ok{};
  for (int c = 0x21; c < 256; ++c) ok[size_t(c)] = c != 0x7F;
  for (char c : std::string_view(".\"/\\[]:|<>+=;,*?")) ok[uint8_t(c)] = false;
  return ok;
}();

bool IsNameChar(unsigned char c) { return kValidNameByte[c]; }

// DOS fills an FCB field from a name the way function 29h parses it: '*'
// turns the rest of the field into '?', characters past the field are dropped.
void FillField(std::string_view part, char* field, size_t width) {
  size_t i = 0;
  for (char c : part) {
    if (i == width) break;
    if (c == '*') {
      while (i < width) field[i++] = '?';
      break;
    }
    field[i++] = AsciiUpper(c);
  }
}

}  // namespace

bool IsValidDosName(std::string_view name) {
  size_t n = name.size();
  size_t i = 0;
  while (i < n && name[i] != '.') {
    if (!IsNameChar(static_cast<unsigned char>(name[i]))) return false;
    ++i;
  }
  if (i == 0 || i > kNameChars) return false;
  if (i == n) return true;
  size_t ext = n - i - 1;
  if (ext == 0 || ext > kExtChars) return false;
  for (++i; i < n; ++i)
    if (!IsNameChar(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

std::string ToDosName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

FcbChars ToFcbChars(std::string_view name) {
  FcbChars fcb;
  fcb.fill(' ');
  size_t dot = name.find('.');
  FillField(name.substr(0, dot), &fcb[0], kNameChars);
  if (dot != std::string_view::npos) FillField(name.substr(dot + 1), &fcb[kNameChars], kExtChars);
  return fcb;
}

std::string ToFcbName(std::string_view name) {
  FcbChars fcb = ToFcbChars(name);
  return std::string(fcb.begin(), fcb.end());
}

std::string FromFcbName(std::string_view fcb11) {
  auto field = [&](size_t from, size_t width) {
    // The min keeps substr from throwing when the input is shorter than eight characters.
    std::string_view f = fcb11.substr(std::min(from, fcb11.size()), width);
    size_t end = f.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : f.substr(0, end + 1));
  };
  std::string base = field(0, kNameChars);
  std::string ext = field(kNameChars, kExtChars);
  return ext.empty() ? base : base + "." + ext;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  return MatchesFcbPattern(ToFcbName(pattern), ToFcbName(name));
}

}  // namespace machine
