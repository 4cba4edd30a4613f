// The DOS date and time services read the machine's clock.
#include <gtest/gtest.h>

#include <string>

#include "dos/dos.h"
#include "machine/machine.h"
#include "support/test_machine.h"

namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

// The configured clock stays put: both passes of the loop must read the same moment. 1 June 1993
// was a Tuesday, which is weekday 2 when Sunday counts as 0.
TEST(ClockServices, AFixedClockStandsForTheWholeRun) {
  TempDir dir;
  machine::MachineConfig config;
  machine::MediumArg a;
  a.path = dir.Sub("a");
  config.boxA = {a};
  config.clock = "1993-06-01 09:30:05";
  TestMachine m(config);
  for (int call = 0; call < 2; ++call) {
    uint16_t year = 0;
    // Weekday and hundredths start at 9, a value the checks refuse, so a service that leaves them
    // unwritten fails the test.
    uint8_t month = 0, day = 0, weekday = 9, hour = 0, minute = 0, second = 0, hundredths = 9;
    DosGetDate(&year, &month, &day, &weekday);
    DosGetTime(&hour, &minute, &second, &hundredths);
    EXPECT_EQ(year, 1993);
    EXPECT_EQ(month, 6);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(weekday, 2);
    EXPECT_EQ(hour, 9);
    EXPECT_EQ(minute, 30);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(hundredths, 0);
  }

  // A file made on the directory medium takes the clock's date once closed.
  int h = DosCreate("A:\\NEW.TXT", 0);
  ASSERT_GE(h, 0);
  ASSERT_EQ(DosWriteNear(h, "x", 1), 1);
  ASSERT_TRUE(DosClose(h));
  h = DosOpen("A:\\NEW.TXT", 0);
  ASSERT_GE(h, 0);
  uint16_t date = 0, time = 0;
  ASSERT_TRUE(DosGetFileTime(h, &date, &time));
  DosClose(h);
  // A DOS date counts years from 1980 in the bits from 9 up, so 1993 is stored as 13.
  EXPECT_EQ(date, (13 << 9) | (6 << 5) | 1);
  // DOS file times hold seconds in units of two: 5 seconds becomes 2.
  EXPECT_EQ(time, (9 << 11) | (30 << 5) | 2);
}

TEST(ClockServices, WithoutAClockTheHostsRuns) {
  TempDir dir;
  machine::MachineConfig config;
  machine::MediumArg a;
  a.path = dir.Sub("a");
  config.boxA = {a};
  TestMachine m(config);
  uint16_t year = 0;
  uint8_t month = 0, day = 0, weekday = 9;
  DosGetDate(&year, &month, &day, &weekday);
  // The year can only be bounded from below, since it moves with the host.
  EXPECT_GE(year, 2020);
  EXPECT_LE(weekday, 6);
}

}  // namespace
