#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// With a 16K copy buffer a 50000-byte file needs four cycles. A longer file of the same
// name already in the destination shows that the first piece creates (truncates) it
// and the later ones append.
TEST(CopyCycles, FileLargerThanTheBufferIsAppendedPieceByPiece) {
  TempDir work;
  std::string program = work.str() + "/program";
  e2e::WriteDisk(
      program, {
                   {"TAGFILE", "\\FIRST.DAT\r\n\\BIG.DAT\r\n\\LAST.DAT\r\n", 0},
                   {"FIRST.DAT", e2e::Pattern(5000, "first"), e2e::LocalStamp(1991, 3, 1, 8, 0, 0)},
                   {"BIG.DAT", e2e::Pattern(50000, "big"), e2e::LocalStamp(1992, 3, 4, 5, 6, 9)},
                   {"LAST.DAT", e2e::Pattern(300, "last"), e2e::LocalStamp(1991, 3, 1, 8, 0, 2)},
               });
  e2e::WriteFile(work.str() + "/c/TARN3", "BIG.DAT", std::string(60000, 'x'), 0);
  std::string before = e2e::TreeDigest(program);

  auto run = RunBinary(
      work, {"-A", program + ",label=PROGRAM", "-C", work.str() + "/c", "--memory", "16K"},
      R"(
    Enter Enter
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  for (const char* name : {"FIRST.DAT", "BIG.DAT", "LAST.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(e2e::InstalledCopy(program + "/" + name, work.str() + "/c/TARN3/" + name));
  }
  EXPECT_EQ(e2e::TreeDigest(program), before);
}

// On one floppy drive every further piece needs the source disk back in the drive,
// and every write the copy disk.
TEST(CopyCycles, PiecesOnOneDriveSwapDisksEachCycle) {
  TempDir work;
  std::string program = work.str() + "/program";
  e2e::WriteDisk(program,
                 {
                     {"TAGFILE", "@NewDisk @Removable\r\n\\BIG.DAT\r\n", 0},
                     {"BIG.DAT", e2e::Pattern(40000, "big"), e2e::LocalStamp(1992, 3, 4, 5, 6, 9)},
                 });
  std::string before = e2e::TreeDigest(program);
  std::string copy = work.Sub("copy");

  auto run = RunBinary(
      work, {"-A", program + ",label=PROGRAM", "-A", copy + ",format=360K", "--memory", "16K"},
      R"(
    Enter Enter Enter
    expect "Put a new, formatted disk in drive A:" insert A: 2 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put the previous copy disk in drive A:" insert A: 2 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put the previous copy disk in drive A:" insert A: 2 Enter
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_TRUE(e2e::InstalledCopy(program + "/BIG.DAT", copy + "/BIG.DAT"));
  EXPECT_EQ(e2e::FileList(copy), std::vector<std::string>{"BIG.DAT"});
  EXPECT_EQ(e2e::TreeDigest(program), before);
}

// A 160K disk holds 313 clusters of 512 bytes; SMALL.DAT takes two of them, BIG.DAT
// gets the rest and the write that comes up short ends the installation.
TEST(CopyCycles, FullDestinationDiskAbortsWithClass4) {
  TempDir work;
  std::string program = work.str() + "/program";
  std::time_t t = e2e::LocalStamp(1991, 5, 20, 1, 3, 0);
  e2e::WriteDisk(program, {
                              {"TAGFILE",
                               "@NewDisk @Removable\r\n\\SMALL.DAT\r\n\\BIG.DAT\r\n"
                               "\\AFTER.DAT\r\n",
                               t},
                              {"SMALL.DAT", e2e::Pattern(1000, "small"), t},
                              {"BIG.DAT", e2e::Pattern(170000, "big"), t},
                              {"AFTER.DAT", e2e::Pattern(100, "after"), t},
                          });
  std::string before = e2e::TreeDigest(program);
  std::string copy = work.Sub("copy");

  auto run = RunBinary(work, {"-A", program + ",label=PROGRAM", "-B", copy + ",format=160K"}, R"(
    Enter Backspace Backspace Backspace "B:" Enter Enter
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 4));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "Cannot copy file (BIG.DAT) -- out of disk space.");
  EXPECT_EQ(e2e::ScreenRow(run.screen, 2), "--- Installation aborted. ---");
  EXPECT_TRUE(e2e::InstalledCopy(program + "/SMALL.DAT", copy + "/SMALL.DAT"));
  std::string big = e2e::ReadFile(copy + "/BIG.DAT");
  EXPECT_EQ(big.size(), 313u * 512 - 2 * 512);
  EXPECT_EQ(big, e2e::Pattern(170000, "big").substr(0, big.size()));
  EXPECT_FALSE(e2e::Exists(copy + "/AFTER.DAT"));
  EXPECT_EQ(e2e::TreeDigest(program), before);
}

// A long script on a small data heap: the parser runs out while it builds the list.
// The message shows the bytes the heap still has (fewer than the failed record or name
// needs) and the tag of the allocation; nothing is copied.
TEST(CopyCycles, ParserOutOfMemoryAbortsWithClass2) {
  std::string script;
  for (int i = 0; i < 400; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "\\DIR%03d\\FILE%04d.DAT @Low\r\n", i, i);
    script += line;
  }
  for (const char* heap : {"8K", "16K"}) {
    SCOPED_TRACE(heap);
    TempDir work;
    std::string program = work.str() + "/program";
    e2e::WriteDisk(program, {{"TAGFILE", script, 0}, {"DIR000/FILE0000.DAT", "x", 0}});
    work.Sub("c");

    auto run = RunBinary(
        work, {"-A", program + ",label=PROGRAM", "-C", work.str() + "/c", "--heap", heap}, R"(
      Enter Enter
      expect "Would you like to create it? (Y/N):" Y
    )");

    ASSERT_TRUE(e2e::EndedWith(run, 2));
    EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "Not enough memory to complete installation!");
    std::string second = e2e::ScreenRow(run.screen, 1);
    size_t digits = second.size() > 1 ? second.find_first_not_of("0123456789", 1) : 0;
    ASSERT_TRUE(second.rfind("(", 0) == 0 && digits > 1 && digits != std::string::npos) << second;
    std::string tag = second.substr(digits);
    EXPECT_TRUE(tag == " free) (NewCmd)" || tag == " free) (parse.name_of_file)") << second;
    EXPECT_LT(std::stoi(second.substr(1, digits - 1)), 64);
    EXPECT_EQ(e2e::ScreenRow(run.screen, 2), "");
    EXPECT_EQ(e2e::ScreenRow(run.screen, 3), "--- Installation aborted. ---");
    EXPECT_TRUE(e2e::FileList(work.str() + "/c").empty());
  }
}

}  // namespace
