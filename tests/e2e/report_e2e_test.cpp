// The --report of whole-program runs onto a hard disk: where it goes, how each
// run ended and what it wrote, checked against the media it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/report_checks.h"
#include "machine/report/sha256.h"
#include "support/tmux_session.h"

namespace {

using e2e::FilesMatchTree;
using e2e::MediumAt;
using Json = nlohmann::json;
using testing_support::BinaryRun;
using testing_support::RunBinary;
using testing_support::TempDir;

// Gives each test its own demo disks and an empty directory to serve as drive C:. Run starts the
// installer with --report, checks the fields common to all reports and returns the parsed JSON for
// the test's own checks; the process result stays in run.
class ReportRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = work.str() + "/demo";
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // disks being there.
    ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
    c = work.Sub("c");
  }

  // Runs with --report and reads it back.
  Json Run(std::vector<std::string> args, const std::string& keys, int status) {
    std::string file = work.str() + "/report.json";
    args.insert(args.end(), {"--report", file});
    run = RunBinary(work, args, keys);
    EXPECT_TRUE(e2e::EndedWith(run, status));
    // Without exceptions a malformed report becomes a discarded value, and the failure can print
    // the text that did not parse.
    Json report = Json::parse(e2e::ReadFile(file), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << e2e::ReadFile(file);
    EXPECT_EQ(report["format"], "tarninst-report/1");
    // The status the report gives must be the one the process really ended with, which EndedWith
    // has just checked.
    EXPECT_EQ(report["status"], status);
    return report;
  }

  std::vector<std::string> HardDiskArgs() const {
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    args.insert(args.end(), {"-C", c});
    return args;
  }

  // The four demo disks of drive A: were only read.
  void ExpectSourcesUnwritten(const Json& report) {
    for (const char* disk : {"program", "printer", "utility", "sample"}) {
      const Json* m = MediumAt(report, demo + "/" + disk);
      // The assertion leaves only this helper: the remaining disks are skipped, but the calling
      // test goes on.
      ASSERT_TRUE(m);
      EXPECT_EQ((*m)["written"], false) << disk;
      EXPECT_EQ((*m)["kind"], "directory") << disk;
      EXPECT_EQ((*m)["drive"], "A:") << disk;
    }
  }

  TempDir work;
  std::string demo, c;
  BinaryRun run;
};

TEST_F(ReportRuns, CompleteOntoAHardDisk) {
  std::vector<std::string> args = HardDiskArgs();
  args.insert(args.end(), {"--clock", "2001-02-03 04:05:06"});
  Json report = Run(args, e2e::kDemoOntoC, 0);
  EXPECT_EQ(report["outcome"], "complete");
  EXPECT_EQ(report["clock"], "2001-02-03 04:05:06");
  EXPECT_TRUE(report["message"].is_null());
  EXPECT_TRUE(FilesMatchTree(report, "C:", c));
  // An empty report would match an empty tree, so a minimum number of files is required as well.
  EXPECT_GT(report["files"].size(), 10u);
  ExpectSourcesUnwritten(report);
  const Json* dest = MediumAt(report, c);
  ASSERT_TRUE(dest);
  EXPECT_EQ((*dest)["written"], true);
  EXPECT_EQ((*dest)["drive"], "C:");
  // The Program Disk is in the drive from the start, so the run asks for the other three, in this
  // order.
  std::vector<std::string> wanted;
  for (const Json& d : report["disks"]) {
    wanted.push_back(d["wanted"]);
    EXPECT_EQ(d["how"], "script");
    EXPECT_EQ(d["drive"], "A:");
  }
  EXPECT_EQ(wanted, (std::vector<std::string>{"Printer Disk", "Utilities Disk", "Sample Disk"}));
}

// Aborting at the welcome screen gives exit status 0, just as a complete installation does, so the
// outcome and message have to tell the two apart. The clock comes from SOURCE_DATE_EPOCH read as
// UTC: 738927004 is 1993-06-01 09:30:04.
TEST_F(ReportRuns, UserAbortIsToldApartFromCompletion) {
  ::setenv("SOURCE_DATE_EPOCH", "738927004", 1);
  Json report = Run(HardDiskArgs(), "expect \"Welcome\" Ctrl-C\n", 0);
  ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(report["clock"], "1993-06-01 09:30:04");
  EXPECT_EQ(report["outcome"], "user-abort");
  EXPECT_EQ(report["message"], "Installation aborted.");
  EXPECT_TRUE(report["files"].empty());
  EXPECT_EQ((*MediumAt(report, c))["written"], false);
}

// SIGTERM ends an interactive run as its own exit does: the report is written
// and lists what was copied up to then.
TEST_F(ReportRuns, ATerminatedRunIsReported) {
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  using testing_support::ShellQuoted;
  // This run goes through tmux and not through Run, so the test names, reads and parses the report
  // itself.
  std::string file = work.str() + "/report.json";
  std::string command = ShellQuoted(TARN_BINARY);
  for (const std::string& arg : HardDiskArgs()) command += " " + ShellQuoted(arg);
  command += " --report " + ShellQuoted(file);
  {
    testing_support::TmuxSession tmux(work, 80, 26, command);
    ASSERT_TRUE(tmux.WaitFor("Welcome to the Tarnwell 3 Installation Program.")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("Enter the destination drive and path")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("does not exist.")) << tmux.Screen();
    tmux.Keys("y");
    // By this prompt the program disk has been copied, so the report has files to list when the
    // signal arrives.
    ASSERT_TRUE(tmux.WaitFor("Place Printer Disk in drive A:")) << tmux.Screen();
    ASSERT_EQ(std::system(("kill -TERM " + tmux.Pid()).c_str()), 0);
    ASSERT_TRUE(tmux.WaitFor("", true)) << tmux.Screen();
  }
  Json report = Json::parse(e2e::ReadFile(file), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << e2e::ReadFile(file);
  // 143 is 128 + 15, the shell's way of giving an end by signal 15, SIGTERM.
  EXPECT_EQ(report["status"], 143);
  EXPECT_EQ(report["outcome"], "terminated");
  EXPECT_EQ(report["message"], "ended by SIGTERM");
  EXPECT_FALSE(report["files"].empty());
  EXPECT_TRUE(FilesMatchTree(report, "C:", c));
  ExpectSourcesUnwritten(report);
  // The prompt that was open when the signal came is listed too, with a null how because nobody
  // answered it.
  ASSERT_EQ(report["disks"].size(), 1u) << report["disks"].dump();
  EXPECT_EQ(report["disks"][0]["wanted"], "Printer Disk");
  EXPECT_TRUE(report["disks"][0]["how"].is_null());
}

TEST_F(ReportRuns, ANewHardDiskImageIsHashedAfterOnly) {
  std::vector<std::string> args = e2e::DemoSourceArgs(demo);
  std::string image = work.str() + "/hd.img";
  // The option makes the run create the image itself, here with a size of 4 MB.
  args.insert(args.end(), {"-C", image + ",new,size=4M"});
  Json report = Run(args, e2e::kDemoOntoC, 0);
  const Json* m = MediumAt(report, image);
  ASSERT_TRUE(m);
  EXPECT_EQ((*m)["kind"], "hard-disk-image");
  EXPECT_EQ((*m)["written"], true);
  // There was no image before the run, so there are no earlier bytes to hash.
  EXPECT_TRUE((*m)["sha256_before"].is_null());
  EXPECT_EQ((*m)["sha256_after"], machine::Sha256Hex(e2e::ReadFile(image)));
  EXPECT_GT(report["files"].size(), 10u);
  // The files lie inside the image, where FilesMatchTree cannot walk them, so only drive and path
  // are checked. The rfind from position 0 is a prefix test.
  for (const Json& f : report["files"]) {
    EXPECT_EQ(f["drive"], "C:");
    EXPECT_EQ(f["path"].get<std::string>().rfind("\\TARN3\\", 0), 0u) << f["path"];
  }
}

TEST_F(ReportRuns, CriticalAbortListsWhatWasWrittenBeforeIt) {
  // The script ejects the disk at the printer prompt and presses Enter, which makes the next read
  // of A: fail; the a then chooses to abort, and the run ends with 1.
  Json report = Run(HardDiskArgs(), R"(
    Enter Enter Y
    expect "Place Printer Disk in drive A:" eject A: Enter
    expect "Drive not ready. Drive A:" a
  )",
                    1);
  EXPECT_EQ(report["outcome"], "critical-abort");
  EXPECT_EQ(report["message"], "Drive not ready. Drive A:");
  // What was copied before the error stays on the medium, so the report must list it even though
  // the run failed.
  EXPECT_TRUE(e2e::Exists(c + "/TARN3/TARN.EXE"));
  EXPECT_TRUE(FilesMatchTree(report, "C:", c));
  ExpectSourcesUnwritten(report);
  // The eject counts as the script's answer to the one prompt that was reached.
  ASSERT_EQ(report["disks"].size(), 1u);
  EXPECT_EQ(report["disks"][0]["how"], "script");  // the eject
}

TEST_F(ReportRuns, InstallerAbortCarriesItsText) {
  TempDir program;
  // README comes before TARN.EXE, so one file is already copied when the second one fails.
  program.Write("tagfile", "\\README\n\\TARN.EXE\n");
  program.Write("README", "read me\n");
  program.Write("TARN.EXE", "new program\n");
  std::string old = c + "/TARN3/TARN.EXE";
  e2e::WriteFile(c, "TARN3/TARN.EXE", "old\n", e2e::LocalStamp(1990, 1, 2, 3, 4, 6));
  // The read-only mode of the old file is what makes its replacement fail with "access denied".
  ASSERT_EQ(::chmod(old.c_str(), 0444), 0);
  // TARN3 exists already, so the question about creating it does not come up and the script needs
  // no Y.
  Json report = Run({"-A", program.str() + ",label=PROGRAM", "-C", c}, "Enter Enter\n", 3);
  EXPECT_EQ(report["outcome"], "installer-abort");
  EXPECT_EQ(report["message"], "Cannot copy file (TARN.EXE) -- access denied.");
  // The old TARN.EXE is on the medium but was not written by this run, so it is named as untouched
  // and must be absent from the report.
  EXPECT_TRUE(FilesMatchTree(report, "C:", c, {"\\TARN3\\TARN.EXE"}));
  ASSERT_EQ(report["files"].size(), 1u);
  EXPECT_EQ(report["files"][0]["path"], "\\TARN3\\README");
}

// Runs that end early, by a failed expect, by a script that is too short or by a setup that is
// refused, must still leave a full report with their own status, outcome and message.
TEST_F(ReportRuns, ScriptEndsAndBadSetup) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    const char* keys;
    int status;
    const char* outcome;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"expect fails", {}, "expect \"no such text\" Enter\n", 65, "expect-failed", "no such text"},
      {"keys run out", {}, "Enter\n", 75, "keys-exhausted", "ran out"},
      {"medium missing",
       {"-B", "/nonexistent/disk.img"},
       "Enter\n",
       64,
       "bad-setup",
       "/nonexistent/disk.img"},
      {"bad clock epoch", {}, "Enter\n", 64, "bad-setup", "SOURCE_DATE_EPOCH"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The value is not a number, so the setup is refused. It is unset after each run so that the
    // variable cannot reach a later case or test.
    if (std::string(k.name) == "bad clock epoch") ::setenv("SOURCE_DATE_EPOCH", "soon", 1);
    std::vector<std::string> args = HardDiskArgs();
    args.insert(args.end(), k.extra.begin(), k.extra.end());
    Json report = Run(args, k.keys, k.status);
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(report["outcome"], k.outcome);
    ASSERT_TRUE(report["message"].is_string());
    EXPECT_NE(report["message"].get<std::string>().find(k.message), std::string::npos)
        << report["message"];
    // None of the cases gets beyond the destination question, so nothing has been copied.
    EXPECT_TRUE(report["files"].empty());
    // The media the command line names are there, untouched.
    ExpectSourcesUnwritten(report);
  }
}

TEST_F(ReportRuns, StandardOutputTakesTheReport) {
  // An empty script runs out at the first key wait, which gives a short run with a known end,
  // status 75.
  work.Write("empty.keys", "");
  int status = 0;
  std::vector<std::string> argv = {
      TARN_BINARY, "-A",     demo + "/program,label=PROGRAM", "-C",
      c,           "--keys", work.str() + "/empty.keys",      "--report",
      "-"};
  std::string text = e2e::RunCommand(argv, &status);
  EXPECT_EQ(status, 75);
  // The captured output has to be the JSON document alone; other text mixed into it would make the
  // parse fail.
  Json report = Json::parse(text, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << text;
  EXPECT_EQ(report["outcome"], "keys-exhausted");
}

TEST_F(ReportRuns, ABadReportPathIsRefusedBeforeTheRun) {
  // One path is an existing directory, the other a file in a directory that does not exist.
  for (std::string path : {work.str(), work.str() + "/no/such/dir/report.json"}) {
    SCOPED_TRACE(path);
    std::vector<std::string> args = HardDiskArgs();
    args.insert(args.end(), {"--report", path});
    // The keys would complete an installation, so the empty destination below shows that the path
    // was refused before anything was copied. RunBinary is called directly because there is no
    // report for Run to parse.
    BinaryRun bad = RunBinary(work, args, e2e::kDemoOntoC);
    EXPECT_EQ(bad.status, 64);
    EXPECT_NE(bad.stderrText.find("--report"), std::string::npos) << bad.stderrText;
    EXPECT_TRUE(e2e::FileList(c).empty());
  }
}

}  // namespace
