#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace machine {

// A moment as the DOS date and time services give it: local time.
struct ClockTime {
  int year = 1980;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  int weekday = 2;  // 0 = Sunday; 1 January 1980 was a Tuesday
};

// "YYYY-MM-DD HH:MM:SS", a real date from 1980 to 2107 (what a FAT entry can
// hold); nothing else.
std::optional<ClockTime> ParseClockText(std::string_view text);
// SOURCE_DATE_EPOCH: seconds since 1970 as decimal digits, taken as UTC so the
// same value gives the same dates in every time zone.
std::optional<ClockTime> ClockFromEpoch(std::string_view text);

// The machine's clock, which everything derived from time reads: fixed at one
// moment for the whole run, or the host's local time.
class MachineClock {
 public:
  // The host's local time.
  MachineClock() = default;
  explicit MachineClock(std::optional<ClockTime> fixed) : fixed_(fixed) {}

  // The clock a run asks for: --clock, else SOURCE_DATE_EPOCH when set, else
  // the host clock. False with *error for a text that is no time the machine
  // can hold.
  bool SetFor(const std::optional<std::string>& clockText, const char* sourceDateEpoch,
              std::string* error);

  bool Fixed() const { return fixed_.has_value(); }
  ClockTime Now() const;

 private:
  std::optional<ClockTime> fixed_;
};

// The host's clock, for media opened outside a run (tools, tests).
const MachineClock& HostClock();

// A moment in a directory entry's packed date and time (2-second steps).
void PackDosStamp(const ClockTime& t, uint16_t* date, uint16_t* time);
// The volume serial number FORMAT gives a disk made at t: the sums of the
// words the date and time services return.
uint32_t VolumeSerialAt(const ClockTime& t);

}  // namespace machine
