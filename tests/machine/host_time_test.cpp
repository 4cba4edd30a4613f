#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

#include "machine/media/host_dir.h"

namespace machine {
namespace {

// The year is an offset from 1980 above bit 8, the month is in bits 5 to 8 and the day below:
// 1991-05-20 gives 11 << 9 | 5 << 5 | 20, which is 0x16B4.
uint16_t DosDate(int y, int mo, int d) { return uint16_t((y - 1980) << 9 | mo << 5 | d); }
// Seconds are stored halved, so an odd second would not survive the round trip and the cases have
// none: 01:03:06 gives 0x0863.
uint16_t DosTime(int h, int mi, int s) { return uint16_t(h << 11 | mi << 5 | s / 2); }

// Sets TZ for the test and puts the old value back.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadZone_ = tz != nullptr;
    if (tz) oldZone_ = tz;
  }
  void TearDown() override {
    if (hadZone_)
      ::setenv("TZ", oldZone_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  static void Use(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

// A DOS date and time is the host's local time, summer or winter, in any zone;
// a host time read back gives the same DOS fields.
TEST_F(ZoneTest, DosTimesAreLocalTimesInEveryZone) {
  struct Case {
    int y, mo, d, h, mi, s;
  } cases[] = {
      {1980, 1, 1, 0, 0, 0},     {1991, 5, 20, 1, 3, 6},   {1999, 12, 31, 23, 59, 58},
      {2011, 6, 15, 13, 45, 30}, {2024, 3, 31, 1, 59, 58}, {2024, 3, 31, 3, 0, 0},
      {2024, 10, 27, 4, 0, 0},   {2024, 11, 3, 12, 0, 0},  {2107, 12, 31, 23, 59, 58},
  };
  for (const char* zone :
       {"UTC0", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata"}) {
    Use(zone);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(zone) + " " + std::to_string(c.y) + "-" + std::to_string(c.mo) +
                   "-" + std::to_string(c.d) + " " + std::to_string(c.h) + ":" +
                   std::to_string(c.mi));
      struct tm tm {};
      tm.tm_year = c.y - 1900;
      tm.tm_mon = c.mo - 1;
      tm.tm_mday = c.d;
      tm.tm_hour = c.h;
      tm.tm_min = c.mi;
      tm.tm_sec = c.s;
      // A negative value makes mktime work out from the zone's rules whether summer time applies
      // on that date; 0 would shift the summer cases.
      tm.tm_isdst = -1;
      time_t expected = ::mktime(&tm);
      struct timespec t = FromDosTime(DosDate(c.y, c.mo, c.d), DosTime(c.h, c.mi, c.s));
      EXPECT_EQ(t.tv_sec, expected);
      uint16_t date = 0, time = 0;
      ToDosTime(t, &date, &time);
      EXPECT_EQ(date, DosDate(c.y, c.mo, c.d));
      EXPECT_EQ(time, DosTime(c.h, c.mi, c.s));
    }
  }
}

}  // namespace
}  // namespace machine
