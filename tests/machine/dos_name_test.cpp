/*
 * Checks the rules for 8.3 names: which ones are valid, how they are put in upper case, how they
 * turn into the 11-character FCB form and back, and how wildcards match. The FCB form ties these
 * together: 8 name and 3 extension characters, padded with blanks, in which a star has become
 * question marks. The results in the matching table follow from comparing two such forms position
 * by position. The tests need no machine or disk.
 */
#include "machine/media/dos_name.h"

#include <gtest/gtest.h>

namespace machine {
namespace {

TEST(DosName, Validity) {
  struct Row {
    const char* what;
    std::string name;
    bool valid;
  } rows[] = {
      {"plain", "README", true},
      {"full 8.3", "TARNINST.EXE", true},
      {"lower case", "setup.ini", true},
      {"one-letter extension", "A.B", true},
      {"punctuation DOS allows", "A-B_C$~!.#&@", true},
      {"byte from 80h", "CAF\x82.TXT", true},
      {"empty", "", false},
      {"nine-letter name", "ABCDEFGHI", false},
      {"four-letter extension", "A.TEXT", false},
      {"trailing dot", "A.", false},
      {"leading dot", ".TXT", false},
      {"two dots", "A.B.C", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"three dots", "...", false},
      {"blank", "A B", false},
      {"control character", "A\x1B", false},
      {"delete", "A\x7F", false},
      {"backslash", "A\\B", false},
      {"slash", "A/B", false},
      {"colon", "C:", false},
      {"wildcards", "*.?", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(IsValidDosName(r.name), r.valid) << r.name;
  }
  for (char c : std::string("\"/\\[]:|<>+=;,*?")) {
    // Each character is tried in the name and again in the extension, so a check that covers only
    // one of the two fields fails here.
    SCOPED_TRACE(std::string("forbidden ") + c);
    EXPECT_FALSE(IsValidDosName(std::string("A") + c));
    EXPECT_FALSE(IsValidDosName(std::string("A.") + c));
  }
}

TEST(DosName, UpperCaseForm) {
  EXPECT_EQ(ToDosName("setup.Ini"), "SETUP.INI");
  // Only letters change; the byte 82h, above the ASCII range, must pass through as it is.
  EXPECT_EQ(ToDosName("x-1_\x82"), "X-1_\x82");
}

// A star fills the rest of its own field with question marks and drops what follows it there:
// "A*B.C" becomes A, seven question marks, then C and two blanks. The way back cannot restore the
// star, so question marks remain. Names that are too long are cut to 8 and 3, not refused.
TEST(DosName, FcbFormAndBack) {
  struct Row {
    const char* what;
    std::string name;
    std::string fcb;
    std::string back;
  } rows[] = {
      {"name and extension", "TARNINST.EXE", "TARNINSTEXE", "TARNINST.EXE"},
      {"short", "A.B", "A       B  ", "A.B"},
      {"no extension", "README", "README     ", "README"},
      {"lower case", "read.me", "READ    ME ", "READ.ME"},
      {"star fills the name", "*.TXT", "????????TXT", "????????.TXT"},
      {"star fills the rest", "AB*.T*", "AB??????T??", "AB??????.T??"},
      {"star ends the field", "A*B.C", "A???????C  ", "A???????.C"},
      {"long name cut", "ABCDEFGHIJ.KLMN", "ABCDEFGHKLM", "ABCDEFGH.KLM"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ToFcbName(r.name), r.fcb);
    EXPECT_EQ(FromFcbName(r.fcb), r.back);
  }
  // Input shorter than 11 characters is accepted and read as a name without an extension.
  EXPECT_EQ(FromFcbName("AB"), "AB");
}

// A question mark also matches the blank padding, so "AB?" matches "AB"; "ABC?" does not, because
// C meets a blank in the third place. A lone star leaves the extension blank, so unlike "*.*" it
// rejects SETUP.INI.
TEST(DosName, WildcardMatch) {
  struct Row {
    const char* what;
    const char* pattern;
    const char* name;
    bool match;
  } rows[] = {
      {"exact", "SETUP.INI", "SETUP.INI", true},
      {"ignoring case", "setup.ini", "Setup.Ini", true},
      {"star dot star, with extension", "*.*", "SETUP.INI", true},
      {"star dot star, without extension", "*.*", "README", true},
      {"star alone, without extension", "*", "README", true},
      {"star alone, with extension", "*", "SETUP.INI", false},
      {"star extension", "*.DRV", "EPSON.DRV", true},
      {"star extension, other", "*.DRV", "EPSON.TXT", false},
      {"star extension, none", "*.DRV", "DRV", false},
      {"question mark, one character", "A?C", "ABC", true},
      {"question mark, padding", "AB?", "AB", true},
      {"question mark, too short", "ABC?", "AB", false},
      {"question marks, extension padding", "A.???", "A.B", true},
      {"question marks, no extension", "A.???", "A", true},
      {"prefix star", "TARN*.*", "TARN1", true},
      {"prefix star, other", "TARN*.*", "TAR.EXE", false},
      {"text after star ignored", "A*Z.TXT", "ABC.TXT", true},
      {"name must not run longer", "AB", "ABC", false},
      {"extension must match", "A.B", "A.BC", false},
      {"extension missing", "A.B", "A", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(MatchesDosPattern(r.pattern, r.name), r.match) << r.pattern << " / " << r.name;
  }
}

}  // namespace
}  // namespace machine
