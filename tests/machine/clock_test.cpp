/*
 * Checks how the machine gets its date and time: from text in the form YYYY-MM-DD HH:MM:SS, from a
 * count of seconds since 1970, or from the host. Both parsers return an optional that is empty for
 * refused input. MachineClock chooses between the sources, and the last test turns a parsed moment
 * into a packed DOS date and time and a volume serial number.
 */
#include "machine/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using machine::ClockTime;

TEST(ClockText, AcceptsOnlyRealMomentsAFatEntryCanHold) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
  };
  // A FAT date keeps the year in seven bits counted from 1980, so 2107 is the last it can hold.
  // The year 2100 divides by 100 but not by 400 and has no 29 February.
  const Case cases[] = {
      {"ordinary", "1993-06-01 09:30:00", true},
      {"first day DOS knows", "1980-01-01 00:00:00", true},
      {"last second a FAT date holds", "2107-12-31 23:59:59", true},
      {"leap day", "1992-02-29 12:00:00", true},
      {"no leap day in 1900-style century", "2100-02-29 12:00:00", false},
      {"before 1980", "1979-12-31 23:59:59", false},
      {"after 2107", "2108-01-01 00:00:00", false},
      {"month 13", "1993-13-01 00:00:00", false},
      {"day 31 of a 30-day month", "1993-06-31 00:00:00", false},
      {"hour 24", "1993-06-01 24:00:00", false},
      {"second 60", "1993-06-01 23:59:60", false},
      {"T separator", "1993-06-01T09:30:00", false},
      {"no seconds", "1993-06-01 09:30", false},
      {"trailing text", "1993-06-01 09:30:00Z", false},
      {"sign in a field", "1993-+6-01 09:30:00", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(machine::ParseClockText(c.text).has_value(), c.ok);
  }
  std::optional<ClockTime> t = machine::ParseClockText("1993-06-01 09:30:04");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 1993);
  EXPECT_EQ(t->month, 6);
  EXPECT_EQ(t->day, 1);
  EXPECT_EQ(t->hour, 9);
  EXPECT_EQ(t->minute, 30);
  EXPECT_EQ(t->second, 4);
  EXPECT_EQ(t->hundredths, 0);
  EXPECT_EQ(t->weekday, 2);  // a Tuesday
}

TEST(ClockText, WeekdaysFollowTheCalendar) {
  // Weekdays count from Sunday as 0, so Friday 31 December 1999 gives 5.
  const std::pair<const char*, int> cases[] = {{"1980-01-01 00:00:00", 2},
                                               {"2000-02-29 00:00:00", 2},
                                               {"2000-03-01 00:00:00", 3},
                                               {"1999-12-31 23:59:59", 5},
                                               {"2024-01-07 10:00:00", 0}};
  for (const auto& [text, weekday] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(machine::ParseClockText(text)->weekday, weekday);
  }
}

TEST(SourceDateEpoch, IsSecondsSince1970InUtc) {
  std::optional<ClockTime> t = machine::ClockFromEpoch("738927004");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 1993);
  EXPECT_EQ(t->month, 6);
  EXPECT_EQ(t->day, 1);
  EXPECT_EQ(t->hour, 9);
  EXPECT_EQ(t->minute, 30);
  EXPECT_EQ(t->second, 4);
  EXPECT_EQ(t->weekday, 2);
  // 315532799 is one second short of 1980, and the run of nines lies far past 2107.
  for (const char* bad : {"", "-1", "12a", "0", "315532799", "99999999999999", " 738927004"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(machine::ClockFromEpoch(bad));
  }
  EXPECT_TRUE(machine::ClockFromEpoch("315532800"));  // 1980-01-01 00:00:00
}

TEST(MachineClock, TheOptionWinsOverTheEnvironmentAndAFixedClockStands) {
  std::string error;
  machine::MachineClock clock;
  ASSERT_TRUE(clock.SetFor(std::string("2001-02-03 04:05:06"), "738927004", &error));
  EXPECT_TRUE(clock.Fixed());
  EXPECT_EQ(clock.Now().year, 2001);
  EXPECT_EQ(clock.Now().second, 6);

  ASSERT_TRUE(clock.SetFor(std::nullopt, "738927004", &error));
  EXPECT_EQ(clock.Now().year, 1993);

  EXPECT_FALSE(clock.SetFor(std::nullopt, "yesterday", &error));
  EXPECT_NE(error.find("SOURCE_DATE_EPOCH"), std::string::npos) << error;

  // Unset or empty, the host clock runs.
  ASSERT_TRUE(clock.SetFor(std::nullopt, "", &error));
  // An earlier call fixed this same clock at 1993, so a successful call without a source must drop
  // that moment.
  EXPECT_FALSE(clock.Fixed());
  ASSERT_TRUE(clock.SetFor(std::nullopt, nullptr, &error));
  EXPECT_FALSE(clock.Fixed());
  EXPECT_GE(clock.Now().year, 2020);
}

TEST(MachineClock, StampsAndSerialNumbersComeFromTheMoment) {
  ClockTime t = *machine::ParseClockText("1993-06-01 09:30:05");
  uint16_t date = 0, time = 0;
  machine::PackDosStamp(t, &date, &time);
  // The year is stored as years after 1980, so 1993 becomes 13.
  EXPECT_EQ(date, (13 << 9) | (6 << 5) | 1);
  EXPECT_EQ(time, (9 << 11) | (30 << 5) | 2);  // 2-second steps
  // Low word: 0601h (month, day) + 0500h (seconds, hundredths); high word:
  // 091Eh (hours, minutes) + 1993.
  EXPECT_EQ(machine::VolumeSerialAt(t), 0x10E70B01u);
  t.hundredths = 99;
  // 99 is 63h, so the low word goes from 0B01h to 0B64h and nothing carries into the high word.
  EXPECT_EQ(machine::VolumeSerialAt(t), 0x10E70B01u + 99);
}

}  // namespace
