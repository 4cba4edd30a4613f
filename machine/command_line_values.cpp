/*
 * Turns the texts of command-line arguments into sizes, numbers, media, colours, character sets
 * and dates. Each parser returns false for text it refuses, and those for media also leave a
 * message in error. A medium text is split at its commas first, then its settings are applied one
 * at a time to the MediumArg, and combinations are checked once all are in. The fixed-disk parser
 * runs the general one and then refuses what only floppies take.
 */
#include "machine/command_line_values.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <vector>

#include "machine/media/floppy_format.h"

namespace machine {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number in text[at, at + width), all digits.
bool Digits(std::string_view text, size_t at, size_t width, int* out) {
  // There is no bounds or overflow check here: the caller makes sure that the text reaches at +
  // width and that the digits fit an int. ParseInt allows six, so 999999 is the largest value.
  int v = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

// The month must be 1 to 12, since it indexes the table. 2000 is a leap year through the 400 rule,
// 2100 is none.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Splits the medium text at its single commas; ",," is a comma of the text.
std::vector<std::string> SplitMedium(std::string_view text) {
  // One empty part from the start means parts[0] exists even for an empty text.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',') {
      parts.back() += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == ',') {
      // Commas pair up from the left: "a,,b,ro" gives "a,b" and "ro", and "x,,,ro" gives "x," and
      // "ro".
      parts.back() += ',';
      ++i;
    } else {
      parts.emplace_back();
    }
  }
  return parts;
}

// Writes straight into mediumArg, so settings applied before a refused one stay there, and a
// setting given twice keeps its last value.
bool ApplySetting(std::string_view setting, MediumArg* mediumArg, std::string* error) {
  if (setting == "ro") {
    mediumArg->readOnly = true;
  } else if (setting == "new") {
    mediumArg->create = true;
  } else if (setting.substr(0, 6) == "label=") {
    std::string label(setting.substr(6));
    if (label.empty() || label.size() > 11) {
      *error = "label of medium " + mediumArg->path + " must have 1 to 11 characters";
      return false;
    }
    for (char c : label) {
      // Allows 0x20 to 0x7E, which also refuses each byte of a non-ASCII UTF-8 character.
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        *error = "label of medium " + mediumArg->path + " has a character DOS cannot show";
        return false;
      }
    }
    mediumArg->label = label;
  } else if (setting.substr(0, 5) == "size=") {
    size_t size = 0;
    if (!ParseSize(setting.substr(5), &size)) {
      *error = "size= of medium " + mediumArg->path + " takes a size like 32M";
      return false;
    }
    mediumArg->size = size;
  } else if (setting.substr(0, 10) == "partition=") {
    std::string_view n = setting.substr(10);
    // Exactly one character, so "04" and "12" are refused; so is 0, which in MediumArg means that
    // no partition was chosen.
    if (n.size() != 1 || n[0] < '1' || n[0] > '4') {
      *error = "partition= of medium " + mediumArg->path + " takes 1, 2, 3 or 4";
      return false;
    }
    mediumArg->partition = n[0] - '0';
  } else if (setting.substr(0, 7) == "format=") {
    std::string format(setting.substr(7));
    const FloppyFormat* f = FindFloppyFormat(format);
    if (!f) {
      *error = "unknown format '" + format + "' for medium " + mediumArg->path +
               " (160K, 180K, 320K, 360K, 720K, 1.2M or 1.44M)";
      return false;
    }
    // Keeps the name from the format table rather than the text as typed. As format has a default,
    // formatGiven is what tells ParseFixedMedium that the user set one.
    mediumArg->format = std::string(f->name);
    mediumArg->formatGiven = true;
  } else {
    *error = "unknown setting '" + std::string(setting) + "' for medium " + mediumArg->path;
    return false;
  }
  return true;
}

}  // namespace

bool ParseSize(std::string_view text, size_t* out) {
  if (text.empty()) return false;
  // Counted in 64 bits whatever size_t holds, so that a 32-bit build refuses
  // what it cannot hold rather than wrapping it.
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + uint64_t(text[i] - '0');
    // Checked after each digit, so value * 10 cannot wrap on the next round; even 2^40 with an M
    // suffix is 2^60 and fits 64 bits.
    if (value > (uint64_t(1) << 40)) return false;
  }
  if (i == 0) return false;
  // Exactly one character may follow the digits: "32M" is 32 * 1048576 = 33554432 bytes, while
  // "32MB" is refused below.
  if (i + 1 == text.size()) {
    char s = char(std::toupper(static_cast<unsigned char>(text[i])));
    if (s == 'K')
      value *= 1024;
    else if (s == 'M')
      value *= 1024 * 1024;
    else
      return false;
  } else if (i != text.size()) {
    return false;
  }
  if (value > std::numeric_limits<size_t>::max()) return false;
  *out = size_t(value);
  return true;
}

bool ParseInt(std::string_view text, int* out) {
  // Signs and blanks are refused too, as Digits takes nothing but digits.
  if (text.empty() || text.size() > 6) return false;
  return Digits(text, 0, text.size(), out);
}

bool ParseMedium(std::string_view text, MediumArg* mediumArg, std::string* error) {
  std::vector<std::string> parts = SplitMedium(text);
  // Set before the settings are applied, because ApplySetting names the path in its messages.
  mediumArg->path = parts[0];
  if (mediumArg->path.empty()) {
    *error = "medium '" + std::string(text) + "' has no path";
    return false;
  }
  for (size_t i = 1; i < parts.size(); ++i)
    if (!ApplySetting(parts[i], mediumArg, error)) return false;
  // Combinations are checked only after the loop, so "size=32M,new" works as well as
  // "new,size=32M".
  if (mediumArg->create && mediumArg->label) {
    *error = "a new medium has no label: " + mediumArg->path;
    return false;
  }
  if (mediumArg->size && !mediumArg->create) {
    *error = "size= is the size of a new image: " + mediumArg->path + " needs new";
    return false;
  }
  return true;
}

bool ParseFixedMedium(std::string_view text, MediumArg* mediumArg, std::string* error) {
  if (!ParseMedium(text, mediumArg, error)) return false;
  if (mediumArg->label || mediumArg->formatGiven) {
    *error = "label= and format= are floppy settings; fixed disk " + mediumArg->path +
             " takes ro, new, size= and partition=";
    return false;
  }
  return true;
}

bool ParsePhosphor(std::string_view text, Phosphor* out) {
  struct Name {
    std::string_view name;
    Phosphor phosphor;
  };
  static constexpr Name kNames[] = {
      {"green", Phosphor::kGreen}, {"amber", Phosphor::kAmber}, {"white", Phosphor::kWhite}};
  for (const Name& n : kNames) {
    // Compares with regard to case: "Green" matches nothing and leaves out untouched.
    if (n.name != text) continue;
    *out = n.phosphor;
    return true;
  }
  return false;
}

bool ParseCharset(std::string_view text, Charset* out) {
  std::string name;
  for (char c : text) name += char(std::tolower(static_cast<unsigned char>(c)));
  // "UTF-8" arrives here as "utf-8" and becomes "utf8". The table has no row for kAuto, so "auto"
  // is refused.
  if (name == "utf-8") name = "utf8";
  struct Name {
    std::string_view name;
    Charset charset;
  };
  static constexpr Name kNames[] = {
      {"utf8", Charset::kUtf8}, {"acs", Charset::kAcs}, {"ascii", Charset::kAscii}};
  for (const Name& n : kNames) {
    if (n.name != name) continue;
    *out = n.charset;
    return true;
  }
  return false;
}

bool IsClockText(std::string_view text) {
  static constexpr std::string_view kForm = "0000-00-00 00:00:00";
  // The length must match first: it keeps the fixed offsets below inside the text.
  if (text.size() != kForm.size()) return false;
  // Only the separators are compared here; a '0' in the form marks a place that Digits checks.
  for (size_t i = 0; i < kForm.size(); ++i)
    if (kForm[i] != '0' && text[i] != kForm[i]) return false;
  int year, month, day, hour, minute, second;
  if (!Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) || !Digits(text, 8, 2, &day) ||
      !Digits(text, 11, 2, &hour) || !Digits(text, 14, 2, &minute) || !Digits(text, 17, 2, &second))
    return false;
  // The month has to be checked before DaysInMonth uses it as an index.
  if (year < 1980 || year > 2107 || month < 1 || month > 12) return false;
  // The day depends on the year: "2000-02-29 00:00:00" passes, "2100-02-29 00:00:00" does not.
  return day >= 1 && day <= DaysInMonth(year, month) && hour <= 23 && minute <= 59 && second <= 59;
}

bool IsDosPathWithDrive(std::string_view path) {
  // The size test comes first, as the others read three characters. "a:\X" passes; "A:X" and
  // "A:/X" do not.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         path[2] == '\\';
}

}  // namespace machine
