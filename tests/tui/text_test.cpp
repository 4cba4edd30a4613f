/*
 * Checks the string helpers on local buffers, with no machine or screen behind them: ASCII case,
 * comparison with and without a length limit, and copies and path joins that must stay inside
 * their buffers.
 */
#include "tui/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Only ASCII letters have a case: a byte of 128 or above is never changed,
// whatever the host's locale would make of it.
TEST(Text, AsciiCaseAndComparisons) {
  EXPECT_EQ(AsciiUpper('a'), 'A');
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  // '{' follows 'z' and '@' precedes 'A', so these catch a range check that is off by one.
  EXPECT_EQ(AsciiUpper('{'), '{');
  EXPECT_EQ(AsciiLower('Z'), 'z');
  EXPECT_EQ(AsciiLower('@'), '@');
  for (int c = 0x80; c <= 0xFF; ++c) {
    EXPECT_EQ(AsciiUpper(char(c)), char(c)) << c;
    EXPECT_EQ(AsciiLower(char(c)), char(c)) << c;
  }

  struct Case {
    const char* a;
    const char* b;
    bool whole;   // SameNoCase(a, b)
    // With a limit of 3, "@Next" and "@NextX" agree on "@Ne", while "ab" ends before "ABC" does
    // and still differs.
    bool first3;  // SameNoCase(a, b, 3)
  } const cases[] = {
      {.a = "@NewDisk", .b = "@newdisk", .whole = true, .first3 = true},
      {.a = "@Next", .b = "@NextX", .whole = false, .first3 = true},
      {.a = "ab", .b = "AB", .whole = true, .first3 = true},
      {.a = "ab", .b = "ABC", .whole = false, .first3 = false},
      {.a = "\xE9t\xE9", .b = "\xC9T\xC9", .whole = false, .first3 = false},
      {.a = "", .b = "", .whole = true, .first3 = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameNoCase(c.a, c.b), c.whole);
    EXPECT_EQ(SameNoCase(c.a, c.b, 3), c.first3);
  }
}

TEST(Text, BoundedCopiesAndBaseNames) {
  char small[5];
  // Five bytes hold four characters and the terminator, which is written even when the text is
  // cut.
  CopyBounded(small, "ABCDEFG", sizeof small);
  EXPECT_STREQ(small, "ABCD");
  CopyBounded(small, "AB", sizeof small);
  EXPECT_STREQ(small, "AB");

  EXPECT_STREQ(BaseName("A:\\FONTS\\X.FNT"), "X.FNT");
  EXPECT_STREQ(BaseName("X.FNT"), "X.FNT");
  EXPECT_STREQ(BaseName("A:\\"), "");
}

TEST(Text, AppendPathAddsOneBackslash) {
  struct Case {
    const char* path;
    const char* name;
    const char* result;
  };
  const Case cases[] = {
      {"A:\\", "X.KMX", "A:\\X.KMX"},
      {"A:\\INST", "X.KMX", "A:\\INST\\X.KMX"},
      {"", "X", "\\X"},
  };
  for (const Case& c : cases) {
    char buf[kPathSize] = {};
    std::strcpy(buf, c.path);
    EXPECT_STREQ(AppendPath(buf, c.name), c.result);
  }
  char full[kPathSize];
  std::memset(full, 'A', sizeof full - 1);
  full[sizeof full - 1] = '\0';
  // 143 characters leave no room for a backslash or a name, so the length must not grow.
  AppendPath(full, "NAME");
  EXPECT_EQ(std::strlen(full), size_t(kPathSize - 1)) << "never past the 144-byte buffer";
}

}  // namespace
