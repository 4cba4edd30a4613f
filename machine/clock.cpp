/*
 * Produces a ClockTime from a given text, an epoch count or the host's clock, and derives
 * directory stamps and volume serials from it. SetFor chooses the source: the clock text goes
 * before the epoch value, and with neither, Now asks the host at each call. Given times outside
 * 1980 to 2107 are refused, while a host year is clamped to that range, because the packed date
 * has seven bits for the year.
 */
#include "machine/clock.h"

#include <algorithm>
#include <cctype>

#include "machine/host/local_time.h"

namespace machine {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Sakamoto's rule: 0 = Sunday.
int WeekdayOf(int y, int m, int d) {
  static constexpr int kOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day comes last. For 1 January
  // 1980 the sum is 1979 + 494 - 19 + 4 + 0 + 1 = 2459, and 2459 % 7 = 2, a Tuesday.
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + kOffset[m - 1] + d) % 7;
}

bool ReadDigits(std::string_view text, size_t at, size_t count, int* out) {
  if (at + count > text.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

ClockTime FromCivil(const host::CivilTime& c, int hundredths) {
  ClockTime t;
  t.year = c.year;
  t.month = c.month;
  t.day = c.day;
  t.hour = c.hour;
  t.minute = c.minute;
  // A leap second reported as 60 is held at 59.
  t.second = std::min(c.second, 59);
  t.hundredths = hundredths;
  t.weekday = c.weekday;
  return t;
}

}  // namespace

std::optional<ClockTime> ParseClockText(std::string_view text) {
  ClockTime t;
  // With the length fixed at 19 and the five separators in place, the reads below only have to
  // check digits.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  if (!ReadDigits(text, 0, 4, &t.year) || !ReadDigits(text, 5, 2, &t.month) ||
      !ReadDigits(text, 8, 2, &t.day) || !ReadDigits(text, 11, 2, &t.hour) ||
      !ReadDigits(text, 14, 2, &t.minute) || !ReadDigits(text, 17, 2, &t.second))
    return std::nullopt;
  // The month is tested before DaysIn is called, since DaysIn indexes its table with it unchecked.
  if (t.year < kFirstYear || t.year > kLastYear || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysIn(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  t.weekday = WeekdayOf(t.year, t.month, t.day);
  return t;
}

std::optional<ClockTime> ClockFromEpoch(std::string_view text) {
  // Twelve digits stay below 10^12, so the sum cannot overflow.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long seconds = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  host::CivilTime utc = host::UtcFields(seconds);
  if (utc.year < kFirstYear || utc.year > kLastYear) return std::nullopt;
  return FromCivil(utc, 0);
}

ClockTime MachineClock::Now() const {
  if (fixed_) return *fixed_;
  int64_t seconds = 0;
  int micros = 0;
  host::Now(&seconds, &micros);
  host::CivilTime local;
  // UTC stands in when the host cannot give local fields.
  if (!host::LocalFields(seconds, &local)) local = host::UtcFields(seconds);
  ClockTime t = FromCivil(local, micros / 10000);
  t.year = std::clamp(t.year, kFirstYear, kLastYear);
  return t;
}

bool MachineClock::SetFor(const std::optional<std::string>& clockText, const char* sourceDateEpoch,
                          std::string* error) {
  // A bad text fails at once instead of falling through to the epoch value, and fixed_ keeps its
  // earlier setting.
  if (clockText) {
    std::optional<ClockTime> t = ParseClockText(*clockText);
    if (!t) {
      *error =
          "--clock takes a local time like \"1993-06-01 09:30:00\", not \"" + *clockText + "\"";
      return false;
    }
    fixed_ = t;
    return true;
  }
  // A variable that is set but empty counts as not set.
  if (sourceDateEpoch && *sourceDateEpoch) {
    std::optional<ClockTime> t = ClockFromEpoch(sourceDateEpoch);
    if (!t) {
      *error = std::string("SOURCE_DATE_EPOCH is no time from 1980 to 2107: \"") + sourceDateEpoch +
               "\"";
      return false;
    }
    fixed_ = t;
    return true;
  }
  fixed_.reset();
  return true;
}

const MachineClock& HostClock() {
  static const MachineClock host;
  return host;
}

// The date holds the year in bits 9-15, the month in 5-8 and the day in 0-4. 1993-06-01 09:30:00
// packs to date 1AC1h and time 4BC0h; an odd second is rounded down.
void PackDosStamp(const ClockTime& t, uint16_t* date, uint16_t* time) {
  *date = uint16_t((t.year - kFirstYear) << 9 | t.month << 5 | t.day);
  *time = uint16_t(t.hour << 11 | t.minute << 5 | t.second / 2);
}

// Both sums are cut to 16 bits. For 1993-06-01 09:30:00.00 the low word is 0601h + 0000h and the
// high word 091Eh + 07C9h = 10E7h, so the serial is 10E70601h.
uint32_t VolumeSerialAt(const ClockTime& t) {
  uint16_t low = uint16_t((t.month << 8 | t.day) + (t.second << 8 | t.hundredths));
  uint16_t high = uint16_t((t.hour << 8 | t.minute) + t.year);
  return uint32_t(high) << 16 | low;
}

}  // namespace machine
