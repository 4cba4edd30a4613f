/*
 * Checks the text helpers for disk labels, host paths and names, and the wrapper that repeats an
 * interrupted system call. The helpers are called directly, without a machine.
 */
#include "machine/text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using machine::HostBaseName;
using machine::MatchesFcbPattern;
using machine::PadLabel;
using machine::RetryInterrupted;
using machine::SameNoCase;

TEST(MachineText, NamesIgnoreOnlyAsciiCase) {
  EXPECT_TRUE(SameNoCase("1.44m", "1.44M"));
  EXPECT_TRUE(SameNoCase("alt-", "Alt-"));
  EXPECT_FALSE(SameNoCase("Alt", "Alt-"));
  EXPECT_FALSE(SameNoCase("\xE9", "\xC9")) << "bytes of 128 and above have no case";
}

// A question mark matches one character of any kind, blanks included, and the comparison covers
// all 11 places. "TARN?" followed by blanks therefore refuses "TARN12": the 2 stands where the
// pattern has a blank.
TEST(MachineText, FcbPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } const cases[] = {
      {.pattern = "???????????", .name = "TARN1      ", .matches = true},
      {.pattern = "TARN?      ", .name = "tarn2      ", .matches = true},
      {.pattern = "TARN?      ", .name = "TARN12     ", .matches = false},
      {.pattern = "PROGRAM    ", .name = "PROGRAM", .matches = true},  // padded
      {.pattern = "PROGRAM????", .name = "PROGRAM", .matches = true},
      {.pattern = "A          ", .name = "B          ", .matches = false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFcbPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(MachineText, LabelsAndHostNames) {
  EXPECT_EQ(PadLabel("TARN1"), "TARN1      ");
  // Longer labels are cut to 11 characters.
  EXPECT_EQ(PadLabel("TWELVE_CHARS"), "TWELVE_CHAR");
  EXPECT_EQ(PadLabel(""), std::string(11, ' '));

  EXPECT_EQ(HostBaseName("/srv/disks/Program.img"), "Program.img");
  EXPECT_EQ(HostBaseName("disks/program/"), "program");
  EXPECT_EQ(HostBaseName("Program.img"), "Program.img");
}

// A call is repeated only while it returns -1 with errno at EINTR. The first lambda fails so twice
// and gives 5 on its third call; EIO is handed back after one call.
TEST(MachineText, RetriesOnlyAfterASignal) {
  int calls = 0;
  auto interruptedTwice = [&] {
    ++calls;
    if (calls < 3) {
      errno = EINTR;
      return -1;
    }
    return 5;
  };
  EXPECT_EQ(RetryInterrupted(interruptedTwice), 5);
  EXPECT_EQ(calls, 3);

  calls = 0;
  auto fails = [&] {
    ++calls;
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(RetryInterrupted(fails), -1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
