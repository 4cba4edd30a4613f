#pragma once

#include <cstdint>

namespace machine::host {

// The calendar fields of a moment, with no limit at 2038: seconds count in 64 bits.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 = Sunday; 1 January 1970 was a Thursday
};

// Seconds since 1970 (UTC) as the calendar reads them, and back; pure
// arithmetic on the proleptic Gregorian calendar.
CivilTime UtcFields(int64_t seconds);
int64_t UtcSeconds(const CivilTime& t);

// The host's local time: its offset from UTC at a moment in seconds (east of
// Greenwich positive), from the host's time zone rules; false when unknown.
bool LocalOffset(int64_t seconds, int64_t* offset);
// The local calendar fields of a moment; false when the offset is unknown.
bool LocalFields(int64_t seconds, CivilTime* out);

// The host clock: seconds since 1970 and the microseconds past them.
void Now(int64_t* seconds, int* micros);

// Waits ms milliseconds; in a page, the page goes on drawing meanwhile.
void SleepMs(int ms);

}  // namespace machine::host
