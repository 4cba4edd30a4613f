// The installation from the Program Disk as collections hand it out: gzipped,
// zipped, as an ImageDisk file, or an early disk without a parameter block.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/image_files.h"

namespace {

using testing_support::RunBinary;
using testing_support::TempDir;

// A source file's bytes and its modification time in whole seconds. The time is kept beside the
// bytes because a write that puts the same contents back would show only there.
struct Input {
  std::string bytes;
  std::time_t mtime;
};

Input Snapshot(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return {e2e::ReadFile(path), st.st_mtime};
}

// The demo disks, and the Program Disk as a raw image.
class ProgramDisk : public ::testing::Test {
 protected:
  // The order matters: the raw image is built from the program directory that the demo disks
  // bring. A skip or a failed assertion here keeps the test body from running.
  void SetUp() override {
    if (!e2e::HaveImageTools()) GTEST_SKIP() << "mtools and dosfstools are not installed";
    if (!e2e::WriteDemoDisks(demo)) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
    ASSERT_TRUE(e2e::MakeImage(raw, demo + "/program", "PROGRAM"));
  }

  // Declared before the two paths, since members are initialised in this order and both paths are
  // made from work.str().
  TempDir work;
  const std::string demo = work.str() + "/demo";
  const std::string raw = work.str() + "/program.img";
};

// The same keys and the same other disks go into each run, and only the form of the Program Disk
// changes. Each result is held against the demo's own files, not against the raw image's run.
TEST_F(ProgramDisk, InEveryFormItEndsAsFromTheRawImage) {
  const std::string image = e2e::ReadFile(raw);
  const std::string other = work.str() + "/other.img";
  ASSERT_TRUE(e2e::MakeImage(other, demo + "/sample", "SAMPLE"));
  struct Case {
    const char* name;
    std::string file;    // written into the work directory
    std::string bytes;   // its contents
    // Empty where the file holds a single image. An archive of two needs the member named, as in
    // disks.zip:PROGRAM.IMG; SAMPLE.IMG is put first there, so merely taking the first member
    // would give the wrong disk.
    std::string suffix;  // after the file name on the command line
  } cases[] = {
      {"raw", "program.img", image, ""},
      {"gzip", "program.img.gz", testing_support::GzipOf(image), ""},
      {"zip", "program.zip", testing_support::ZipOf({{"PROGRAM.IMG", image}}), ""},
      {"zip member", "disks.zip",
       testing_support::ZipOf({{"SAMPLE.IMG", e2e::ReadFile(other)}, {"PROGRAM.IMG", image}}),
       ":PROGRAM.IMG"},
      {"ImageDisk", "PROGRAM.IMD", testing_support::ImdOf(image, 18, 2), ""},
      {"xz", "program.img.xz", testing_support::CompressedOf("xz", image), ""},
      {"bzip2", "program.img.bz2", testing_support::CompressedOf("bzip2", image), ""},
      {"zstd", "program.img.zst", testing_support::CompressedOf("zstd", image), ""},
      {"7-Zip", "program.7z", testing_support::SevenZipOf({{"PROGRAM.IMG", image}}), ""},
      {"7-Zip member", "disks.7z",
       testing_support::SevenZipOf({{"SAMPLE.IMG", e2e::ReadFile(other)}, {"PROGRAM.IMG", image}}),
       ":PROGRAM.IMG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = work.str() + "/" + c.file;
    // The raw image already stands where the fixture made it. The other forms are written with a
    // fixed old stamp, so a later write to one of them would move its time.
    if (c.file != "program.img") e2e::WriteFile(work.str(), c.file, c.bytes, 631152000);
    Input before = Snapshot(path);
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    args[1] = path + c.suffix;
    // A destination for each case, such as c-program.img.gz, so that files left by an earlier case
    // cannot make a later one pass. This relies on the file names in the table being distinct.
    std::string dest = work.Sub(std::string("c-") + c.file);
    args.insert(args.end(), {"-C", dest});
    auto run = RunBinary(work, args, e2e::kDemoOntoC);
    ASSERT_TRUE(e2e::EndedWith(run, 0));
    EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
    EXPECT_TRUE(
        e2e::HoldsExactly(dest + "/TARN3", demo, e2e::DemoInstallation(3, true, {"PSCRIPT.KMX"})));
    Input after = Snapshot(path);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.mtime, before.mtime);
  }
}

// The gzip data itself is intact here, so the refusal has to come from what it unpacks to.
TEST(SourceKinds, ACompressedFileWithoutAnImageIsABadMedium) {
  TempDir work;
  e2e::WriteFile(work.str(), "notes.gz", testing_support::GzipOf("only notes\n"), 631152000);
  auto run = RunBinary(work, {"-A", work.str() + "/notes.gz"}, "Enter\n");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.stderrText.find("notes.gz is a compressed file that holds no disk image"),
            std::string::npos)
      << run.stderrText;
}

// One flipped bit in the compressed data of a gzipped Program Disk: the
// run is refused before the installer starts, and nothing is installed.
TEST_F(ProgramDisk, GzippedWithOneFlippedBitItIsRefused) {
  std::string gzip = testing_support::GzipOf(e2e::ReadFile(raw));
  // The middle byte lies clear of the gzip header and of the checksum and length at the end. The
  // file is thus still recognised as gzip, and the message can call it damaged.
  gzip[gzip.size() / 2] ^= 0x04;
  e2e::WriteFile(work.str(), "program.img.gz", gzip, 631152000);
  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  args[1] = work.str() + "/program.img.gz";
  std::string dest = work.Sub("c");
  args.insert(args.end(), {"-C", dest});
  auto run = RunBinary(work, args, e2e::kDemoOntoC);
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.stderrText.find("program.img.gz is a gzip file, but it is damaged"),
            std::string::npos)
      << run.stderrText;
  EXPECT_TRUE(e2e::FileList(dest).empty());
}

// A 5 MB zip of 600 members of 8 MB of zeros, under an address space of
// 3 GB: refused with a clear message, not ended by a failed allocation.
TEST(SourceKinds, AZipBombEndsWithARefusalUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  int status = 0;
  e2e::RunCommand({"sh", "-c", "command -v prlimit"}, &status);
  if (status != 0) GTEST_SKIP() << "prlimit is not installed";
  TempDir work;
  const std::string bomb = work.str() + "/bomb.zip";
  // Unpacked, the members come to 600 x 8 MB = 4800 MB, which cannot all be held under the limit,
  // though a single one fits easily.
  e2e::WriteFile(work.str(), "bomb.zip",
                 testing_support::RepeatedZip(600, std::string(8 << 20, '\0')), 631152000);
  e2e::WriteFile(work.str(), "keys.txt", "Enter\n", 631152000);
  // First the archive as a whole, then one member picked by name; the message must repeat the name
  // as it was given, as in bomb.zip:599.
  for (const char* member : {"", ":599"}) {
    SCOPED_TRACE(member);
    // The binary, the medium and the key file arrive as $0, $1 and $2, so their paths need no
    // quoting inside the script. The limit holds for this child alone, and exec makes its exit
    // status the one read below.
    std::string out = e2e::RunCommand({"sh", "-c",
                                       "exec prlimit --as=3221225472 \"$0\" -A \"$1\" --keys "
                                       "\"$2\" 2>&1",
                                       TARN_BINARY, bomb + member, work.str() + "/keys.txt"},
                                      &status);
    EXPECT_EQ(status, 64) << out;
    EXPECT_NE(out.find(std::string("bomb.zip") + member + " is a "), std::string::npos) << out;
    EXPECT_NE(out.find("holds no disk image"), std::string::npos) << out;
  }
}

// A 160K disk as DOS 1 formatted it: the same files arrive as from the disk
// with its parameter block.
TEST(SourceKinds, AnEarlyDiskWithoutParameterBlockInstallsAsTheSameDiskWithOne) {
  if (!e2e::HaveImageTools()) GTEST_SKIP() << "mtools and dosfstools are not installed";
  TempDir work;
  std::time_t t = e2e::LocalStamp(1983, 3, 8, 9, 30, 0);
  // The times lie an even number of seconds apart from a full minute, because FAT keeps file times
  // in steps of two seconds and an odd one would not survive the copy.
  e2e::WriteDisk(work.str() + "/files",
                 {
                     {"TAGFILE", "\\README\r\n\\A.TXT\r\n\\DATA\\*.DAT\r\n", t},
                     {"README", "Early news.\r\n", t + 60},
                     {"A.TXT", e2e::Pattern(20000, "a"), t + 2},
                     {"DATA/B.DAT", e2e::Pattern(50000, "b"), t + 4},
                     {"DATA/C.DAT", e2e::Pattern(513, "c"), t + 6},
                 });
  std::string withBpb = work.str() + "/early.img";
  int status = 0;
  e2e::RunCommand({"sh", "-c",
                   "mformat -C -f 160 -v PROGRAM -i '" + withBpb + "' :: && mcopy -s -m -i '" +
                       withBpb + "' '" + work.str() + "/files'/* ::"},
                  &status);
  ASSERT_EQ(status, 0);
  std::string bytes = e2e::ReadFile(withBpb);
  ASSERT_EQ(bytes.size(), 160u * 1024);
  // Clears 59 bytes, offsets 3 to 0x3D: the boot sector's fields after the three-byte jump. The
  // boot code from 0x3E on, the FATs and the files stay as they were.
  std::memset(bytes.data() + 3, 0, 0x3E - 3);
  e2e::WriteFile(work.str(), "nobpb.img", bytes, t);
  const char* const keys = R"(
    Enter
    expect "C:\TARN3" Enter
    expect "The directory, C:\TARN3, does not exist." Y
    expect "Would you like to view the README file? (Y/N):" N
  )";
  std::vector<std::vector<std::string>> trees;
  for (const char* disk : {"early.img", "nobpb.img"}) {
    SCOPED_TRACE(disk);
    std::string dest = work.Sub(std::string("c-") + disk);
    auto run = RunBinary(work, {"-A", work.str() + "/" + disk, "-C", dest}, keys);
    ASSERT_TRUE(e2e::EndedWith(run, 0));
    for (const char* f : {"README", "A.TXT", "B.DAT", "C.DAT"}) {
      // The two DATA files are installed without their directory: files/DATA/B.DAT is compared
      // with TARN3/B.DAT.
      std::string source = std::string(f).find(".DAT") != std::string::npos
                               ? work.str() + "/files/DATA/" + f
                               : work.str() + "/files/" + f;
      EXPECT_TRUE(e2e::InstalledCopy(source, dest + "/TARN3/" + f));
    }
    trees.push_back(e2e::FileList(dest));
  }
  // Compares the whole file lists, so a file that only one of the runs left behind shows too. Both
  // entries exist by now, as a run that fails its assertion leaves the test early.
  EXPECT_EQ(trees[0], trees[1]);
  EXPECT_EQ(e2e::ReadFile(work.str() + "/nobpb.img"), bytes);
}

}  // namespace
