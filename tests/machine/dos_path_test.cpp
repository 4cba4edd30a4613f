/*
 * Checks how path text becomes a drive, a list of upper-case elements and an optional search
 * pattern. ParseDosPath checks the text and splits it, ResolveDosPath applies the result to a
 * current directory, and JoinDosPath turns the elements back into text for comparison. The table
 * runs each text through these steps in that order and stops after parsing when an error is
 * expected. Length limits and matching against FCB names have tests of their own.
 */
#include "machine/dos/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace machine {
namespace {

struct PathCase {
  const char* name;
  const char* text;
  // kPattern allows wildcards in the last element and splits that element off; kName refuses them.
  PathMode mode;
  DosError error;
  char drive;            // when error is kNone
  const char* resolved;  // JoinDosPath of the result, from cwd "INSTALL\SUB"
  // The wildcard element in upper case, empty when the text has none. It is not part of the
  // resolved path.
  const char* pattern;
};

constexpr PathMode N = PathMode::kName;
constexpr PathMode P = PathMode::kPattern;
constexpr DosError kOk = DosError::kNone;

// The place of a bad element decides the error: the last one gives file not found, an earlier one
// path not found. Surplus ".." elements stop at the root, so four of them from INSTALL\SUB leave
// just X.
const PathCase kPathCases[] = {
    {"absolute", "A:\\DIR\\FILE.TXT", N, kOk, 'A', "DIR\\FILE.TXT", ""},
    {"lower-case drive and names", "c:\\tarn3\\readme", N, kOk, 'C', "TARN3\\README", ""},
    {"forward slashes", "C:/TARN3/X.Y", N, kOk, 'C', "TARN3\\X.Y", ""},
    {"relative to cwd", "file", N, kOk, 'A', "INSTALL\\SUB\\FILE", ""},
    {"drive-relative", "B:x", N, kOk, 'B', "INSTALL\\SUB\\X", ""},
    {"root of current drive", "\\X", N, kOk, 'A', "X", ""},
    {"dot and dot-dot", ".\\A\\.\\..\\B", N, kOk, 'A', "INSTALL\\SUB\\B", ""},
    {"dot-dot stays inside", "..\\..\\..\\..\\x", N, kOk, 'A', "X", ""},
    {"dot-dot at root", "A:\\..\\..\\ETC", N, kOk, 'A', "ETC", ""},
    {"bare drive", "A:", N, kOk, 'A', "INSTALL\\SUB", ""},
    {"root", "A:\\", N, kOk, 'A', "", ""},
    {"empty extension dropped", "README.", N, kOk, 'A', "INSTALL\\SUB\\README", ""},
    {"pattern split off", "A:\\KMX\\*.kmx", P, kOk, 'A', "KMX", "*.KMX"},
    {"pattern in cwd", "*.*", P, kOk, 'A', "INSTALL\\SUB", "*.*"},
    {"question marks", "A:\\TARN?.???", P, kOk, 'A', "", "TARN?.???"},
    {"name too long", "A:\\LONGNAME12", N, DosError::kFileNotFound, 0, "", ""},
    {"bad directory element", "A:\\BAD DIR\\X", N, DosError::kPathNotFound, 0, "", ""},
    {"bad last element", "A:\\X\\A|B", N, DosError::kFileNotFound, 0, "", ""},
    {"triple dot", "A:\\...\\X", N, DosError::kPathNotFound, 0, "", ""},
    {"empty element", "A:\\X\\\\Y", N, DosError::kPathNotFound, 0, "", ""},
    {"wildcard in directory", "A:\\*\\X", P, DosError::kPathNotFound, 0, "", ""},
    {"wildcard in a name", "A:\\X*", N, DosError::kFileNotFound, 0, "", ""},
    {"bad pattern", "A:\\*.LONG", P, DosError::kFileNotFound, 0, "", ""},
    {"bad drive letter", "1:\\X", N, DosError::kInvalidDrive, 0, "", ""},
};

TEST(DosPath, ParsesAndResolvesAgainstTheCurrentDirectory) {
  const DosPath cwd = {"INSTALL", "SUB"};
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.name);
    ParsedPath p;
    DosError e = ParseDosPath(c.text, 'A', c.mode, &p);
    ASSERT_EQ(e, c.error);
    // After an error the remaining columns are only fillers, so the parsed result is not looked
    // at.
    if (e != kOk) continue;
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(JoinDosPath(ResolveDosPath(cwd, p)), c.resolved);
    EXPECT_EQ(p.pattern, c.pattern);
  }
}

TEST(DosPath, BoundsTheTextAtDosLimits) {
  // The 3 characters of "A:\" bring the text to exactly kMaxPathText. One more X changes the error
  // to path not found, so the length is judged before the elements.
  std::string longest = "A:\\" + std::string(kMaxPathText - 3, 'X');
  ParsedPath p;
  // One element far beyond 8 characters: invalid, but read without overrun.
  EXPECT_EQ(ParseDosPath(longest, 'A', PathMode::kName, &p), DosError::kFileNotFound);
  EXPECT_EQ(ParseDosPath(longest + "X", 'A', PathMode::kName, &p), DosError::kPathNotFound);

  // Each step adds a backslash and 8 letters while the total stays within the limit. The length of
  // the resolved path equals that of the text, so DosPathLength counts the drive and the
  // backslashes too.
  std::string deep = "A:";
  while (deep.size() + 9 <= kMaxPathText) deep += "\\ABCDEFGH";
  EXPECT_EQ(ParseDosPath(deep, 'A', PathMode::kName, &p), DosError::kNone);
  EXPECT_EQ(DosPathLength(ResolveDosPath({}, p)), deep.size());
}

// The second argument may be a dot entry or an 11-character label without a dot, neither of which
// is a plain 8.3 name. A lone "*" still matches "..", padding blanks are ignored and so is case.
TEST(DosPath, PatternsMatchDotEntriesAndLabels) {
  EXPECT_TRUE(MatchesFcbName("*.*", "."));
  EXPECT_TRUE(MatchesFcbName("*.*", ".."));
  EXPECT_TRUE(MatchesFcbName("*", ".."));
  EXPECT_FALSE(MatchesFcbName("*.KMX", ".."));
  EXPECT_TRUE(MatchesFcbName("*.*", "PRINTERDISK"));
  EXPECT_TRUE(MatchesFcbName("TARN?", "tarn1      "));
  EXPECT_FALSE(MatchesFcbName("TARN?", "PROGRAM    "));
}

}  // namespace
}  // namespace machine
