/*
 * Installs from images of the four demo disks onto newly created destination images and inspects
 * the result with disk tools. SetUp makes the source images and keeps their bytes; a test appends
 * destination images to SourceArgs, runs the installer binary with a key script, then checks exit
 * status, screen and images. Each test ends by comparing the source images with the bytes kept at
 * the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::RunBinary;
using testing_support::TempDir;

class ImageRuns : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!e2e::HaveImageTools()) GTEST_SKIP() << "mtools or dosfstools are not installed";
    demo = work.str() + "/demo";
    images = work.Sub("images");
    ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
    for (const char* disk : {"program", "printer", "utility", "sample"}) {
      std::string label = disk;
      // Maps lower-case ASCII letters only: 'p' becomes 'P', so program gets the label PROGRAM.
      for (char& c : label) c = char(c - 'a' + 'A');
      ASSERT_TRUE(e2e::MakeImage(Source(disk), demo + "/" + disk, label));
      // Read after MakeImage and pushed in list order; ExpectSourcesUntouched pairs bytes and
      // disks by position, so both lists must keep the same order.
      sourceBytes.push_back(e2e::ReadFile(Source(disk)));
    }
  }

  std::string Source(const std::string& disk) const { return images + "/" + disk + ".img"; }

  std::vector<std::string> SourceArgs() const {
    std::vector<std::string> args;
    for (const char* disk : {"program", "printer", "utility", "sample"})
      args.insert(args.end(), {"-A", Source(disk)});
    return args;
  }

  void ExpectSourcesUntouched() {
    int i = 0;
    for (const char* disk : {"program", "printer", "utility", "sample"}) {
      SCOPED_TRACE(disk);
      // The index advances in the condition, on a match and on a mismatch alike, so later disks
      // still meet their own bytes. The failure recorded below does not end the loop, and every
      // changed image is reported.
      if (e2e::ReadFile(Source(disk)) == sourceBytes[i++]) continue;
      std::string entries;
      for (const std::string& e : e2e::ImageEntries(Source(disk))) entries += " " + e;
      ADD_FAILURE() << "the source image changed; it now holds:" << entries;
    }
  }

  // The image is clean, carries the label and holds exactly the files.
  void ExpectInstalledImage(const std::string& image, const std::string& label,
                            const std::vector<e2e::InstalledFile>& files) {
    SCOPED_TRACE(image);
    EXPECT_TRUE(e2e::FsckClean(image));
    EXPECT_EQ(e2e::ImageLabel(image), label);
    std::vector<std::string> entries = e2e::ImageEntries(image);
    // Names each missing file by itself, README being listed as ::/README; the comparison of the
    // extracted tree below also covers contents.
    for (const e2e::InstalledFile& f : files)
      EXPECT_NE(std::find(entries.begin(), entries.end(), "::/" + f.dest), entries.end()) << f.dest;
    std::string extracted = image + ".files";
    e2e::ExtractImage(image, extracted);
    EXPECT_TRUE(e2e::HoldsExactly(extracted, demo, files));
  }

  TempDir work;
  std::string demo, images;
  std::vector<std::string> sourceBytes;
};

// With the parameter true the machine changes the disks (--auto-disks) and the key
// script has no insert line; with false the script inserts each disk itself.
TEST_P(ImageRuns, OntoNew360KImagesInDriveB) {
  bool automatic = GetParam();
  std::vector<std::string> args = SourceArgs();
  for (const char* d :
       {"/dest1.img,new,format=360K", "/dest2.img,new,format=360K", "/dest3.img,new,format=360K"})
    args.insert(args.end(), {"-B", images + d});
  if (automatic) args.push_back("--auto-disks");

  // The flag is negated because the script must insert disks exactly when the machine does not.
  auto run = RunBinary(work, args, e2e::StepScript(e2e::kTwoDrives360K, !automatic));

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
  std::vector<e2e::InstalledFile> first, second;
  for (const e2e::InstalledFile& f : e2e::DemoInstallation(1, false, {"PSCRIPT.KMX"})) {
    // Four files are expected on the first 360K disk; the rest, such as PSCRIPT.KMX, on the
    // second.
    bool onFirst =
        f.dest == "README" || f.dest == "TARN.EXE" || f.dest == "TARN.CFG" || f.dest == "TARN.HLP";
    (onFirst ? first : second).push_back(f);
  }
  ExpectInstalledImage(images + "/dest1.img", "TARN1", first);
  ExpectInstalledImage(images + "/dest2.img", "TARN2", second);
  // The third image was offered but not needed: it must still be formatted, yet hold no entry.
  EXPECT_TRUE(e2e::FsckClean(images + "/dest3.img"));
  EXPECT_TRUE(e2e::ImageEntries(images + "/dest3.img").empty());
  ExpectSourcesUntouched();
}

TEST_P(ImageRuns, OntoNew144MImagesOnAOneFloppyMachine) {
  bool automatic = GetParam();
  std::vector<std::string> args = SourceArgs();
  // With one drive the destinations are also given to A:, after the four sources, so dest1.img is
  // the fifth disk of that drive.
  for (const char* d : {"/dest1.img,new", "/dest2.img,new"})
    args.insert(args.end(), {"-A", images + d});
  if (automatic) args.push_back("--auto-disks");

  auto run = RunBinary(work, args, e2e::StepScript(e2e::kOneDrive144M, !automatic));

  ASSERT_TRUE(e2e::EndedWith(run, 0));
  EXPECT_TRUE(testing_support::Has(run.screen,
                                   "To run Tarnwell now, place the new program disk in drive A:"));
  // Here the whole installation fits on one disk, so nothing is split and the second image stays
  // empty.
  ExpectInstalledImage(images + "/dest1.img", "TARN1",
                       e2e::DemoInstallation(3, false, {"PSCRIPT.KMX"}));
  EXPECT_TRUE(e2e::ImageEntries(images + "/dest2.img").empty());
  ExpectSourcesUntouched();
}

INSTANTIATE_TEST_SUITE_P(Disks, ImageRuns, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AutoDisks" : "ExplicitInserts";
                         });

}  // namespace
