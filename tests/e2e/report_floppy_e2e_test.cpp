// The --report of a run through one floppy drive: every disk prompt in order,
// and the hashes of the floppy images it read and made.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/report_checks.h"
#include "machine/report/sha256.h"

namespace {

using e2e::FilesMatchTree;
using e2e::MediumAt;
using Json = nlohmann::json;
using testing_support::BinaryRun;
using testing_support::RunBinary;
using testing_support::TempDir;

// One floppy drive, source and destination images: every disk prompt in
// order, each answered as the run answered it.
struct Step {
  // Serves twice: the script waits for this text on the screen, and for a step with a disk the
  // report's wanted name must be a part of it.
  const char* expect;
  int medium;  // put in before the key; 0: none
  const char* key;
};

// The disk numbers count the -A images in the order the test passes them: 1 program, 2 printer, 3
// utility, 4 sample, 5 the destination. Reordering the arguments means renumbering these steps.
const std::vector<Step> kOneFloppy = {
    {"Welcome to the Tarnwell 3 Installation Program.", 0, "Enter"},
    {"A:\\", 0, "Enter"},
    {"You must have blank, freshly formatted disk(s) available", 0, "Enter"},
    {"Put a new, formatted disk in drive A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Place Printer Disk in drive A:", 2, "Enter"},
    {"Select Printer", 0, "Enter"},
    {"Would you like to select additional printers? (Y/N):", 0, "N"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Place Utilities Disk in drive A:", 3, "Enter"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Place the Utilities Disk in drive A:", 3, "Enter"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Would you like these sample files copied? (Y/N):", 0, "Y"},
    {"Place Sample Disk in drive A:", 4, "Enter"},
    {"Put the previous copy disk in drive A:", 5, "Enter"},
    {"Would you like to view the README file? (Y/N):", 0, "N"},
};

// The parameter is true for a run with --auto-disks and false for one whose script inserts each
// disk itself.
class OneFloppyReport : public ::testing::TestWithParam<bool> {};

TEST_P(OneFloppyReport, PromptsInOrderAndImagesHashed) {
  if (!e2e::HaveImageTools()) GTEST_SKIP() << "mtools or dosfstools are not installed";
  bool automatic = GetParam();
  TempDir work;
  std::string demo = work.str() + "/demo", images = work.Sub("images");
  ASSERT_TRUE(e2e::WriteDemoDisks(demo));
  std::vector<std::string> args, sources;
  for (const char* disk : {"program", "printer", "utility", "sample"}) {
    std::string label = disk;
    // Plain ASCII arithmetic, good only for the letters a to z: 'p' is 112 - 97 + 65 = 80, 'P'.
    for (char& ch : label) ch = char(ch - 'a' + 'A');
    std::string image = images + "/" + disk + ".img";
    ASSERT_TRUE(e2e::MakeImage(image, demo + "/" + disk, label));
    sources.push_back(image);
    args.insert(args.end(), {"-A", image});
  }
  std::string dest = images + "/dest.img";
  // The destination goes last, which makes it disk 5. The suffix ",new" is added only to the
  // argument, so dest stays a plain path for the lookups below.
  args.insert(args.end(), {"-A", dest + ",new", "--report", work.str() + "/report.json"});
  if (automatic) args.push_back("--auto-disks");
  std::string keys;
  for (const Step& s : kOneFloppy) {
    keys += std::string("expect \"") + s.expect + "\" ";
    // The insert stands between the expect and the key, so the disk is in the drive when Enter
    // answers the prompt. A line reads: expect "Place Printer Disk in drive A:" insert A: 2 Enter.
    // With --auto-disks the insert is left out.
    if (!automatic && s.medium) keys += "insert A: " + std::to_string(s.medium) + " ";
    keys += std::string(s.key) + "\n";
  }
  BinaryRun run = RunBinary(work, args, keys);
  ASSERT_TRUE(e2e::EndedWith(run, 0));
  Json report = Json::parse(e2e::ReadFile(work.str() + "/report.json"));

  for (const std::string& source : sources) {
    const Json* m = MediumAt(report, source);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["kind"], "floppy-image");
    EXPECT_EQ((*m)["written"], false);
    EXPECT_EQ((*m)["sha256_before"], (*m)["sha256_after"]);
    // Equal hashes before and after could both be wrong, so one is also checked against the file
    // as it is now.
    EXPECT_EQ((*m)["sha256_after"], machine::Sha256Hex(e2e::ReadFile(source)));
  }
  const Json* made = MediumAt(report, dest);
  ASSERT_TRUE(made);
  EXPECT_EQ((*made)["written"], true);
  EXPECT_EQ((*made)["label"], "TARN1");
  // The image did not exist before the run, so there is null here instead of a hash.
  EXPECT_TRUE((*made)["sha256_before"].is_null());
  EXPECT_EQ((*made)["sha256_after"], machine::Sha256Hex(e2e::ReadFile(dest)));

  std::string tree = work.str() + "/dest.files";
  e2e::ExtractImage(dest, tree);
  EXPECT_TRUE(FilesMatchTree(report, "A:", tree));

  // Only steps that name a disk count as disk prompts: 15 of the table's steps, so the report must
  // hold 15 entries in the same order.
  std::vector<const Step*> prompts;
  for (const Step& s : kOneFloppy)
    if (s.medium) prompts.push_back(&s);
  // Fatal on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(report["disks"].size(), prompts.size()) << report["disks"].dump(1);
  for (size_t i = 0; i < prompts.size(); ++i) {
    SCOPED_TRACE(prompts[i]->expect);
    const Json& d = report["disks"][i];
    EXPECT_EQ(d["drive"], "A:");
    std::string wanted = d["wanted"];
    // An empty name would be found in any prompt, so the search below proves something only after
    // this check.
    EXPECT_FALSE(wanted.empty());
    EXPECT_NE(std::string(prompts[i]->expect).find(wanted), std::string::npos) << wanted;
    EXPECT_EQ(d["how"], automatic ? "auto" : "script");
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, OneFloppyReport, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AutoDisks" : "ExplicitInserts";
                         });

}  // namespace
