#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// The first disk's class decides which level lines take effect. The @Subdir lines
// write what is staged, so that each group lands on the disk its @NewDisk chose.
// EARLY.TXT is staged before the class is known and dropped unless it is 3.
const char* const kScript =
    "@NewDisk @Removable\r\n"
    "\\A.TXT\r\n"
    "\\EARLY.TXT @VeryHigh\r\n"
    "@Subdir\r\n"
    "\\LOW.TXT @Low\r\n"
    "\\HIGH.TXT @High\r\n"
    "\\VHIGH.TXT @VeryHigh\r\n"
    "\\FIXED.TXT @Fixed\r\n"
    "@Subdir LEVEL @High\r\n"
    "\\LEVEL.TXT\r\n"
    "@Subdir\r\n"
    "@NewDisk @Low\r\n"
    "\\B.TXT\r\n"
    "@Subdir\r\n"
    "@NewDisk @High\r\n"
    "\\C.TXT\r\n"
    "@Subdir\r\n"
    "@NewDisk @VeryHigh\r\n"
    "\\D.TXT\r\n";

void WriteProgramDisk(const std::string& root) {
  std::time_t t = e2e::LocalStamp(1992, 1, 15, 14, 21, 33);
  std::vector<e2e::FixtureFile> files = {{"TAGFILE", kScript, t}};
  int i = 0;
  for (const char* name : {"A", "EARLY", "LOW", "HIGH", "VHIGH", "FIXED", "LEVEL", "B", "C", "D"}) {
    files.push_back({std::string(name) + ".TXT", e2e::Pattern(600 + 37 * i, name), t + 3 * i});
    ++i;
  }
  e2e::WriteDisk(root, files);
}

struct FormatCase {
  const char* format;
  const char* mformatSize;  // mformat -f
  std::vector<std::string> firstDisk, secondDisk;
};

const FormatCase kFormats[] = {
    {"360K", "360", {"A.TXT", "LEVEL.TXT", "LOW.TXT"}, {"B.TXT", "C.TXT", "D.TXT"}},
    {"720K",
     "720",
     {"A.TXT", "B.TXT", "HIGH.TXT", "LEVEL/LEVEL.TXT", "LOW.TXT"},
     {"C.TXT", "D.TXT"}},
    {"1.2M",
     "1200",
     {"A.TXT", "B.TXT", "HIGH.TXT", "LEVEL/LEVEL.TXT", "LOW.TXT"},
     {"C.TXT", "D.TXT"}},
    {"1.44M",
     "1440",
     {"A.TXT", "B.TXT", "C.TXT", "EARLY.TXT", "HIGH.TXT", "LEVEL/LEVEL.TXT", "LOW.TXT",
      "VHIGH.TXT"},
     {"D.TXT"}},
};

// Destination B: on a two-floppy machine: the field is emptied and B: typed, the disk
// warning is passed, the first fresh disk is in the drive and the second is inserted
// when the installer asks for it.
const char* const kTwoFloppyKeys = R"(
  Enter
  expect "A:\" Backspace Backspace Backspace "B:" Enter
  expect "You must have blank, freshly formatted disk(s) available" Enter
  expect "Put a new, formatted disk in drive B:" insert B: 2 Enter
  expect "Would you like to view the README file?" N
)";

void ExpectDisk(const std::string& program, const std::string& disk,
                const std::vector<std::string>& files) {
  EXPECT_EQ(e2e::FileList(disk), files);
  for (const std::string& f : files) {
    std::string base = f.substr(f.find_last_of('/') + 1);  // whole name when there is no '/'
    EXPECT_TRUE(e2e::InstalledCopy(program + "/" + base, disk + "/" + f));
  }
}

TEST(Floppy, EachFormatInDriveBTakesTheLinesOfItsClass) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    TempDir work;
    std::string program = work.str() + "/program";
    WriteProgramDisk(program);
    std::string before = e2e::TreeDigest(program);
    std::string b1 = work.Sub("b1"), b2 = work.Sub("b2");
    std::string fmt = std::string(",format=") + c.format;

    auto run = RunBinary(work, {"-A", program + ",label=PROGRAM", "-B", b1 + fmt, "-B", b2 + fmt},
                         kTwoFloppyKeys);

    ASSERT_TRUE(e2e::EndedWith(run, 0));
    ExpectDisk(program, b1, c.firstDisk);
    ExpectDisk(program, b2, c.secondDisk);
    EXPECT_TRUE(Has(run.screen, "To run Tarnwell now, place the new program disk in drive B:"));
    EXPECT_EQ(e2e::ScreenRow(run.screen, 8), "and type:");
    EXPECT_EQ(e2e::TreeDigest(program), before);
  }
}

// The same on FAT images, where the labels stay: an image formatted beforehand with a
// label (an empty root all the same) and a new one; the installer labels them TARN1
// and TARN2 and the files keep their DOS dates.
TEST(Floppy, ImagesAreLabelledInTurn) {
  if (!e2e::HaveImageTools()) GTEST_SKIP() << "mtools is not installed";
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    TempDir work;
    std::string program = work.str() + "/program";
    WriteProgramDisk(program);
    std::string img1 = work.str() + "/one.img", img2 = work.str() + "/two.img";
    int status = 0;
    e2e::RunCommand({"mformat", "-C", "-f", c.mformatSize, "-v", "OLDLABEL", "-i", img1, "::"},
                    &status);
    ASSERT_EQ(status, 0);

    auto run = RunBinary(
        work,
        {"-A", program + ",label=PROGRAM", "-B", img1, "-B", img2 + ",new,format=" + c.format},
        kTwoFloppyKeys);

    ASSERT_TRUE(e2e::EndedWith(run, 0));
    EXPECT_EQ(e2e::ImageLabel(img1), "TARN1");
    EXPECT_EQ(e2e::ImageLabel(img2), "TARN2");
    e2e::ExtractImage(img1, work.str() + "/out1");
    e2e::ExtractImage(img2, work.str() + "/out2");
    ExpectDisk(program, work.str() + "/out1", c.firstDisk);
    ExpectDisk(program, work.str() + "/out2", c.secondDisk);
  }
}

// A disk is taken as new only with an empty root: one holding a file and one holding
// only a subdirectory are refused, and the installer writes nothing to them.
TEST(Floppy, NewDiskNeedsAnEmptyRoot) {
  TempDir work;
  std::string program = work.str() + "/program";
  WriteProgramDisk(program);
  std::string used = work.str() + "/used", dirs = work.str() + "/dirs";
  e2e::WriteDisk(used, {{"OLD.TXT", "old", e2e::LocalStamp(1990, 1, 1, 0, 0, 0)}});
  work.Sub("dirs/EMPTY");
  std::string blank1 = work.Sub("blank1"), blank2 = work.Sub("blank2");
  std::string usedBefore = e2e::TreeDigest(used), dirsBefore = e2e::TreeDigest(dirs);

  auto run = RunBinary(
      work,
      {"-A", program + ",label=PROGRAM", "-B", used + ",format=720K", "-B", dirs + ",format=720K",
       "-B", blank1 + ",format=720K", "-B", blank2 + ",format=720K"},
      R"(
    Enter
    Backspace Backspace Backspace "B:" Enter
    Enter
    expect "Put a new, formatted disk in drive B:" Enter
    expect "Put a new, formatted disk in drive B:" insert B: 2 Enter
    expect "Put a new, formatted disk in drive B:" insert B: 3 Enter
    expect "Put a new, formatted disk in drive B:" insert B: 4 Enter
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::TreeDigest(used), usedBefore);
  EXPECT_EQ(e2e::TreeDigest(dirs), dirsBefore);
  ExpectDisk(program, blank1, kFormats[1].firstDisk);
  ExpectDisk(program, blank2, kFormats[1].secondDisk);
}

// One floppy drive: the destination becomes A:, and every write and every read asks
// for the disk it needs. The source disk is refused as a new disk, the first copy disk
// is refused as the second new one.
TEST(Floppy, OneDriveAlternatesSourceAndCopyDisks) {
  TempDir work;
  std::string program = work.str() + "/program";
  WriteProgramDisk(program);
  std::string before = e2e::TreeDigest(program);
  std::string b1 = work.Sub("b1"), b2 = work.Sub("b2");

  auto run = RunBinary(
      work,
      {"-A", program + ",label=PROGRAM", "-A", b1 + ",format=720K", "-A", b2 + ",format=720K"},
      R"(
    Enter
    expect "A:\" Backspace Backspace Backspace "B:" Enter
    Enter
    expect "Put a new, formatted disk in drive A:" Enter
    expect "Put a new, formatted disk in drive A:" insert A: 2 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put the previous copy disk in drive A:" insert A: 2 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put the previous copy disk in drive A:" insert A: 2 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put the previous copy disk in drive A:" insert A: 2 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put a new, formatted disk in drive A:" insert A: 2 Enter
    expect "Put a new, formatted disk in drive A:" insert A: 3 Enter
    expect "Place the Program Disk in drive A:" insert A: 1 Enter
    expect "Put the previous copy disk in drive A:" insert A: 3 Enter
    expect "Would you like to view the README file?" N
  )");

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  ExpectDisk(program, b1, kFormats[1].firstDisk);
  ExpectDisk(program, b2, kFormats[1].secondDisk);
  EXPECT_TRUE(Has(run.screen, "To run Tarnwell now, place the new program disk in drive A:"));
  EXPECT_EQ(e2e::TreeDigest(program), before);
}

}  // namespace
