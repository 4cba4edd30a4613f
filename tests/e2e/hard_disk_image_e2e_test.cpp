// Whole-program runs onto hard-disk images, checked with the partitioning and
// FAT tools people use on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::RunBinary;
using testing_support::TempDir;

std::string Sh(const std::string& command, int* status) {
  return e2e::RunCommand({"sh", "-c", command + " 2>&1"}, status);
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

// Cuts partition sectors [first, first + count) of a disk image out into a file.
std::string CutPartition(const std::string& disk, uint64_t first, uint64_t count,
                         const std::string& out) {
  int status = 0;
  Sh("dd if=" + Q(disk) + " of=" + Q(out) + " bs=512 skip=" + std::to_string(first) +
         " count=" + std::to_string(count) + " status=none",
     &status);
  return status == 0 ? out : "";
}

class HardDiskImages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveImageTools()) GTEST_SKIP() << "mtools and dosfstools are not installed";
    int status = 0;
    Sh("command -v sfdisk", &status);
    if (status != 0) GTEST_SKIP() << "sfdisk is not installed";
    if (!e2e::WriteDemoDisks(demo_)) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
  }

  // Installs the demo onto drive C: given as disk; true when it completed.
  ::testing::AssertionResult Install(const std::string& disk) {
    std::vector<std::string> args = e2e::DemoSourceArgs(demo_);
    args.insert(args.end(), {"-C", disk});
    auto run = RunBinary(work_, args, e2e::kDemoOntoC);
    ::testing::AssertionResult ended = e2e::EndedWith(run, 0);
    if (ended && e2e::ScreenRow(run.screen, 0) != "--- Installation complete. ---")
      return ::testing::AssertionFailure() << run.screen;
    return ended;
  }

  // The tree of the partition at byte offset holds exactly the demo installation.
  void ExpectInstalled(const std::string& image, uint64_t offset, const std::string& name) {
    std::string extracted = work_.Sub(name);
    e2e::ExtractImage(image + "@@" + std::to_string(offset), extracted);
    EXPECT_TRUE(e2e::HoldsExactly(extracted + "/TARN3", demo_,
                                  e2e::DemoInstallation(3, true, {"PSCRIPT.KMX"})));
  }

  TempDir work_;
  std::string demo_ = work_.str() + "/demo";
};

TEST_F(HardDiskImages, DemoOntoNewImagesOfEitherFatType) {
  struct Case {
    const char* size;
    const char* type;  // as sfdisk --dump names it
    uint64_t sectors;  // of the partition, from sector 63 to the end
  } cases[] = {
      {"32M", "type=4", 65536 - 63},
      {"10M", "type=1", 20480 - 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string disk = work_.str() + "/disk" + c.size + ".img";
    ASSERT_TRUE(Install(disk + ",new,size=" + c.size));
    int status = 0;
    std::string dump = Sh("sfdisk --dump " + Q(disk), &status);
    ASSERT_EQ(status, 0) << dump;
    EXPECT_NE(
        dump.find("start=          63, size=       " + std::to_string(c.sectors) + ", " + c.type),
        std::string::npos)
        << dump;
    std::string listing = Sh("mdir -/ -b -i " + Q(disk + "@@32256") + " ::TARN3", &status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_NE(listing.find("::/TARN3/FONTS/ROMANHI.FNT"), std::string::npos) << listing;
    ExpectInstalled(disk, 32256, std::string("out") + c.size);
    std::string part = CutPartition(disk, 63, c.sectors, work_.str() + "/part.img");
    EXPECT_TRUE(e2e::FsckClean(part));
    // The image exists now: new never writes over it.
    std::vector<std::string> args = e2e::DemoSourceArgs(demo_);
    args.insert(args.end(), {"-C", disk + ",new,size=" + c.size});
    auto again = RunBinary(work_, args, e2e::kDemoOntoC);
    EXPECT_EQ(again.status, 64);
    EXPECT_NE(again.stderrText.find("already exists"), std::string::npos) << again.stderrText;
  }
}

// Two partitions as sfdisk and mkfs.fat make them: a FAT16 one first and a
// FAT12 one second, each holding a file before the run.
TEST_F(HardDiskImages, ToolMadeImagesAreReadAndInstalledOnto) {
  const std::string disk = work_.str() + "/tools.img";
  const std::string old = work_.str() + "/old.txt";
  e2e::WriteFile(work_.str(), "old.txt", e2e::Pattern(30000, "old"),
                 e2e::LocalStamp(1990, 1, 2, 3, 4, 6));
  const uint64_t first1 = 2048, count1 = 40960, first2 = 43008, count2 = 16384;
  int status = 0;
  std::string out = Sh(
      "truncate -s 32M " + Q(disk) + " && printf 'start=" + std::to_string(first1) +
          ", size=" + std::to_string(count1) + ", type=6\\nstart=" + std::to_string(first2) +
          ", size=" + std::to_string(count2) + ", type=1\\n' | sfdisk -q " + Q(disk) +
          " && mkfs.fat -F 16 -n FIRST --offset " + std::to_string(first1) + " " + Q(disk) + " " +
          std::to_string(count1 / 2) + " >/dev/null && mkfs.fat -F 12 -n SECOND --offset " +
          std::to_string(first2) + " " + Q(disk) + " " + std::to_string(count2 / 2) +
          " >/dev/null && mcopy -m -i " + Q(disk + "@@" + std::to_string(first1 * 512)) + " " +
          Q(old) + " ::OLD.TXT && mcopy -m -i " + Q(disk + "@@" + std::to_string(first2 * 512)) +
          " " + Q(old) + " ::OLD.TXT",
      &status);
  ASSERT_EQ(status, 0) << out;

  // Without partition= the first FAT partition is drive C:; the second stays
  // as it was.
  std::string before = e2e::ReadFile(CutPartition(disk, first2, count2, work_.str() + "/2.img"));
  ASSERT_TRUE(Install(disk));
  ExpectInstalled(disk, first1 * 512, "first");
  EXPECT_TRUE(e2e::ReadFile(CutPartition(disk, first2, count2, work_.str() + "/2.img")) == before);
  ASSERT_TRUE(Install(disk + ",partition=2"));
  ExpectInstalled(disk, first2 * 512, "second");
  for (auto [first, count] : {std::pair{first1, count1}, std::pair{first2, count2}}) {
    SCOPED_TRACE(first);
    std::string part = CutPartition(disk, first, count, work_.str() + "/part.img");
    EXPECT_TRUE(e2e::FsckClean(part));
    std::string back = work_.str() + "/back.txt";
    Sh("rm -f " + Q(back) + " && mcopy -m -i " + Q(part) + " ::OLD.TXT " + Q(back), &status);
    EXPECT_TRUE(e2e::InstalledCopy(old, back));
    std::string label = e2e::ImageLabel(part);
    EXPECT_EQ(label, first == first1 ? "FIRST" : "SECOND");
  }
}

}  // namespace
