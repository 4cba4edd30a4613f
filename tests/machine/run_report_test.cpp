#include "machine/report/run_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "machine/exit_status.h"
#include "machine/frontend/disk_menu.h"
#include "machine/report/run_log.h"
#include "machine/report/sha256.h"
#include "support/test_machine.h"

namespace {

using Json = nlohmann::json;

// Each file written is listed once, in the order first written, whatever
// the number of handles and writes that reach it; the same path on another
// disk is another file.
TEST(RunReport, FilesWrittenAreListedOnceInTheirOrder) {
  machine::RunLog log;
  const int first = log.MediumAdded('C');
  const int second = log.MediumAdded('B');
  log.HandleOpened(5, 'C', first, {"TARN3", "A.DAT"}, true);
  log.HandleWritten(5);
  log.HandleWritten(5);
  log.HandleClosed(5, 0);
  log.HandleOpened(5, 'C', first, {"TARN3", "B.DAT"}, false);  // opened, never written
  log.HandleClosed(5, 0);
  log.HandleOpened(6, 'C', first, {"TARN3", "A.DAT"}, false);
  log.HandleWritten(6);
  log.HandleOpened(7, 'B', second, {"TARN3", "A.DAT"}, true);
  log.HandleOpened(8, 'C', first, {"TARN3", "C.DAT"}, false);
  log.HandleWritten(8);
  std::vector<std::string> listed;
  for (const machine::RunLog::FileWritten& f : log.files())
    listed.push_back(std::string(1, f.drive) + ":" + f.path.back());
  EXPECT_EQ(listed, (std::vector<std::string>{"C:A.DAT", "B:A.DAT", "C:C.DAT"}));
  // A file still open at the end, once written, is named as unwritten.
  log.OpenAtEnd(8);
  log.OpenAtEnd(7);
  ASSERT_EQ(log.unwritten().size(), 2u);
  EXPECT_TRUE(log.IsUnwritten(first, {"TARN3", "C.DAT"}));
  EXPECT_TRUE(log.IsUnwritten(second, {"TARN3", "A.DAT"}));
  EXPECT_FALSE(log.IsUnwritten(first, {"TARN3", "A.DAT"}));
}

TEST(RunReport, OutcomesTellApartWhatTheStatusCannot) {
  struct Case {
    const char* name;
    int status;
    machine::RunLog::End end;
    const char* outcome;
  };
  const Case cases[] = {
      {"completion", 0, machine::RunLog::End::kComplete, "complete"},
      {"Ctrl-C", 0, machine::RunLog::End::kAborted, "user-abort"},
      {"Abort in the box", 1, machine::RunLog::End::kAborted, "critical-abort"},
      {"out of memory", 2, machine::RunLog::End::kAborted, "installer-abort"},
      {"file not found", 5, machine::RunLog::End::kAborted, "installer-abort"},
      {"bad medium", 64, machine::RunLog::End::kUnknown, "bad-setup"},
      {"expect", 65, machine::RunLog::End::kUnknown, "expect-failed"},
      {"emulation fault", 70, machine::RunLog::End::kUnknown, "internal-error"},
      {"an output file", 74, machine::RunLog::End::kComplete, "output-failed"},
      {"script ran out", 75, machine::RunLog::End::kUnknown, "keys-exhausted"},
      {"SIGINT", 130, machine::RunLog::End::kUnknown, "terminated"},
      {"SIGHUP", 129, machine::RunLog::End::kUnknown, "terminated"},
      {"SIGTERM", 143, machine::RunLog::End::kUnknown, "terminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::RunLog log;
    if (c.end == machine::RunLog::End::kComplete) log.Completed();
    if (c.end == machine::RunLog::End::kAborted) log.Aborted(c.status, "text");
    EXPECT_EQ(machine::OutcomeOf(c.status, log), c.outcome);
    // --help names every status the report tells apart.
    std::string help(machine::ExitStatusHelp());
    std::string shown = c.status >= 128                  ? "128+N"
                        : c.status >= 2 && c.status <= 5 ? "2-5"
                                                         : std::to_string(c.status);
    EXPECT_NE(help.find(shown + " "), std::string::npos) << help;
  }
}

// A run whose machine could not be built still reports the media it was given.
TEST(RunReport, InternalErrorWithTheMediaOfTheCommandLine) {
  testing_support::TempDir dir;
  dir.Write("disk.img", std::string(1474560, '\0'));
  machine::MachineConfig config;
  machine::MediumArg image, fresh;
  image.path = dir.str() + "/disk.img";
  fresh.path = dir.str() + "/new.img";
  fresh.create = true;
  config.boxA = {image, fresh};
  config.fixed.push_back({'C', dir.str()});
  config.reportFile = dir.str() + "/report.json";
  machine::RunReport report(config);
  machine::RunLog log;
  log.Message("internal error: broken");
  Json j = Json::parse(report.Text(log, 70));
  EXPECT_EQ(j["outcome"], "internal-error");
  EXPECT_EQ(j["message"], "internal error: broken");
  ASSERT_EQ(j["media"].size(), 3u);
  EXPECT_EQ(j["media"][0]["kind"], "floppy-image");
  EXPECT_EQ(j["media"][0]["sha256_before"], j["media"][0]["sha256_after"]);
  // A new image the run never made has no hash.
  EXPECT_EQ(j["media"][1]["kind"], "floppy-image");
  EXPECT_TRUE(j["media"][1]["sha256_before"].is_null());
  EXPECT_TRUE(j["media"][1]["sha256_after"].is_null());
  EXPECT_EQ(j["media"][2]["drive"], "C:");
  EXPECT_TRUE(j["files"].empty());
  EXPECT_TRUE(j["disks"].empty());
  EXPECT_TRUE(report.Write(log, 70));
  EXPECT_EQ(Json::parse(dir.Read("report.json")), j);
}

// Names with bytes of code page 437 from 80h on read as their characters, and
// a hard-disk image given with partition=N says which.
TEST(RunReport, NamesInCodePage437AndTheGivenPartition) {
  testing_support::TempDir dir;
  dir.Write("hd.img", std::string(4096, '\0'));
  machine::MachineConfig config;
  machine::FixedDriveArg disk{'C', dir.str() + "/hd.img"};
  disk.medium.partition = 2;
  config.fixed.push_back(disk);
  config.fixed.push_back({'D', dir.str()});
  machine::RunReport report(config);
  machine::RunLog log;
  int c = log.MediumAdded('C');
  log.FileUnwritten(c, {"CAF\x90", "NA\xA5VE.TXT"}, "its data could not be written");
  Json j = Json::parse(report.Text(log, 1));
  ASSERT_EQ(j["unwritten"].size(), 1u);
  EXPECT_EQ(j["unwritten"][0]["path"], "\\CAF\u00c9\\NA\u00d1VE.TXT");
  EXPECT_EQ(j["media"][0]["partition"], 2);
  EXPECT_FALSE(j["media"][1].contains("partition")) << "a directory has no partition";
}

// An image put in through the disk menu by its path keeps the hash it had
// before the run wrote to it, and what was written on it is listed.
TEST(RunReport, AnImageTypedInTheDiskMenu) {
  testing_support::TempDir dir;
  std::string path = dir.str() + "/typed.img";
  {
    machine::MachineConfig made;
    machine::MediumArg fresh;
    fresh.path = path;
    fresh.create = true;
    made.boxA = {fresh};
    testing_support::TestMachine t(made);
  }
  std::string original = machine::Sha256OfFile(path);
  ASSERT_FALSE(original.empty());

  machine::MachineConfig config;
  machine::MediumArg box;
  box.path = dir.Sub("box");
  config.boxA = {box};
  config.reportFile = dir.str() + "/report.json";
  machine::RunReport report(config);
  Json j;
  {
    testing_support::TestMachine t(config);
    std::string error;
    ASSERT_TRUE(machine::InsertPathMedium(t.m().drives, 'A', path, &error)) << error;
    int h = t.m().dos.Create("A:\\NOTE.TXT", 0);
    ASSERT_GE(h, 0);
    const uint8_t text[] = {'h', 'i'};
    EXPECT_EQ(t.m().dos.Write(h, text, 2), 2);
    EXPECT_TRUE(t.m().dos.Close(h));
    t.m().End();
    j = Json::parse(report.Text(t.m().log(), 0));
  }
  ASSERT_EQ(j["media"].size(), 2u) << j["media"].dump();
  const Json& typed = j["media"][1];
  EXPECT_EQ(typed["path"], path);
  EXPECT_EQ(typed["written"], true);
  EXPECT_EQ(typed["sha256_before"], original);
  EXPECT_EQ(typed["sha256_after"], machine::Sha256OfFile(path));
  EXPECT_NE(typed["sha256_after"], original);
  ASSERT_EQ(j["files"].size(), 1u) << j["files"].dump();
  EXPECT_EQ(j["files"][0]["path"], "\\NOTE.TXT");
  EXPECT_EQ(j["files"][0]["size"], 2);
}

// A file DOS wrote that the host took away during the run is listed as gone,
// not dropped; so are the files of a medium taken away whole.
TEST(RunReport, FilesTakenAwayOnTheHostAreListedAsGone) {
  testing_support::TempDir dir;
  machine::MachineConfig config;
  config.fixed.push_back({'C', dir.Sub("c")});
  config.fixed.push_back({'D', dir.Sub("d")});
  config.reportFile = dir.str() + "/report.json";
  Json j;
  {
    testing_support::TestMachine t(config);
    for (const char* name : {"C:\\KEPT.TXT", "C:\\TAKEN.TXT", "D:\\WHOLE.TXT"}) {
      int h = t.m().dos.Create(name, 0);
      ASSERT_GE(h, 0) << name;
      const uint8_t text[] = {'h', 'i'};
      EXPECT_EQ(t.m().dos.Write(h, text, 2), 2);
      EXPECT_TRUE(t.m().dos.Close(h));
    }
    t.m().End();
    ASSERT_EQ(std::remove((dir.str() + "/c/TAKEN.TXT").c_str()), 0);
    ASSERT_EQ(std::remove((dir.str() + "/d/WHOLE.TXT").c_str()), 0);
    ASSERT_EQ(std::remove((dir.str() + "/d").c_str()), 0);
    j = Json::parse(machine::RunReport(config).Text(t.m().log(), 0));
  }
  ASSERT_EQ(j["files"].size(), 1u) << j["files"].dump();
  EXPECT_EQ(j["files"][0]["path"], "\\KEPT.TXT");
  ASSERT_EQ(j["gone"].size(), 2u) << j["gone"].dump();
  EXPECT_EQ(j["gone"][0], (Json{{"drive", "C:"}, {"path", "\\TAKEN.TXT"}}));
  EXPECT_EQ(j["gone"][1], (Json{{"drive", "D:"}, {"path", "\\WHOLE.TXT"}}));
}

}  // namespace
