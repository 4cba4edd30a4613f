/*
 * Converts between seconds since 1970 and calendar fields by integer arithmetic. Seconds split
 * into whole days and a rest within the day, and only the days go through the date algorithm.
 * Local fields are the UTC fields of the moment shifted by its offset.
 */
#include "machine/host/local_time.h"

namespace machine::host {
namespace {

constexpr int64_t kDaySeconds = 86400;

// Days from 1970-01-01 to a date and back, after Howard Hinnant's
// algorithms: eras of 400 years from 1 March 0000.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count to the year before, so that a leap day comes last in its year.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Day of the year from 1 March, which gives 0; 1 January gives (153 * 10 + 2) / 5 = 306.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, CivilTime* t) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  t->day = int(doy - (153 * mp + 2) / 5 + 1);
  t->month = int(mp < 10 ? mp + 3 : mp - 9);
  t->year = int(yoe + era * 400 + (t->month <= 2));
}

// Rounds down for a positive b: second -1 falls in day -1 with a rest of 86399, not in day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0); }

}  // namespace

CivilTime UtcFields(int64_t seconds) {
  CivilTime t;
  int64_t days = FloorDiv(seconds, kDaySeconds);
  int64_t rest = seconds - days * kDaySeconds;
  CivilFromDays(days, &t);
  t.hour = int(rest / 3600);
  t.minute = int(rest / 60 % 60);
  t.second = int(rest % 60);
  // The second % 7 keeps days before 1970 in range: day -5 gives -1, then 6, a Saturday.
  t.weekday = int(((days + 4) % 7 + 7) % 7);
  return t;
}

int64_t UtcSeconds(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kDaySeconds + t.hour * 3600 + t.minute * 60 +
         t.second;
}

bool LocalFields(int64_t seconds, CivilTime* out) {
  int64_t offset = 0;
  if (!LocalOffset(seconds, &offset)) return false;
  *out = UtcFields(seconds + offset);
  return true;
}

}  // namespace machine::host
