// The output files of whole runs: a full file system, FIFOs and pipes with a
// reader, standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/run_tarninst.h"
#include "support/small_tmpfs.h"
#include "support/test_data.h"
#include "support/tmux_session.h"

namespace {

using testing_support::Has;
using testing_support::PlainRun;
using testing_support::RunTarninst;
using testing_support::ShellQuoted;
using testing_support::TempDir;

// A Program Disk, a destination, and a script that aborts with Ctrl-C at the
// first prompt: a run that ends with 0 at once.
class OutputRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    std::time_t t = e2e::LocalStamp(1991, 5, 27, 10, 30, 0);
    e2e::WriteDisk(work_.str() + "/program",
                   {{"TAGFILE", "\\README\r\n", t}, {"README", "Read me.\r\n", t}});
    work_.Write("keys.txt", "Ctrl-C\n");
  }
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {"-A",     work_.str() + "/program,label=PROGRAM",
                                     "-C",     work_.Sub("c"),
                                     "--keys", work_.str() + "/keys.txt"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The same run through bash, its standard output and error together.
  std::string Shell(const std::string& outputs, int* status) const {
    std::string command = ShellQuoted(TARN_BINARY);
    for (const std::string& a : Args({})) command += " " + ShellQuoted(a);
    return e2e::RunCommand({"bash", "-c", command + " " + outputs + " 2>&1"}, status);
  }
  TempDir work_;
};

// Onto a full file system every output fails with its reason, the run ends
// with 74, and the files that were there keep their bytes; no temporary file
// is left.
TEST_F(OutputRuns, AFullFileSystemEndsWith74AndLeavesTheEarlierFiles) {
  testing_support::SmallTmpfs small;
  if (!small.ok()) GTEST_SKIP() << small.why();
  const std::string dir = small.str();
  for (const char* name : {"keys.rec", "report.json", "end.txt"})
    std::ofstream(dir + "/" + name) << "earlier " << name << "\n";
  ASSERT_TRUE(small.Fill());
  PlainRun run = RunTarninst(work_, Args({"--record-keys", dir + "/keys.rec", "--report",
                                          dir + "/report.json", "--screen", dir + "/end.txt"}));
  EXPECT_EQ(run.status, 74) << run.err;
  for (const std::string& what :
       {"key script " + dir + "/keys.rec", "report " + dir + "/report.json",
        "screen file " + dir + "/end.txt"})
    EXPECT_TRUE(Has(run.err, "tarninst: cannot write the " + what + ": No space left on device"))
        << run.err;
  for (const char* name : {"keys.rec", "report.json", "end.txt"})
    EXPECT_EQ(e2e::ReadFile(dir + "/" + name), "earlier " + std::string(name) + "\n");
  EXPECT_EQ(e2e::FileList(dir).size(), 4u) << "the three and the filler, nothing else";

  // The report written elsewhere tells the failure of the screen.
  std::string report = work_.str() + "/report.json";
  run = RunTarninst(work_, Args({"--report", report, "--screen", dir + "/end.txt"}));
  EXPECT_EQ(run.status, 74) << run.err;
  nlohmann::json j = nlohmann::json::parse(e2e::ReadFile(report));
  EXPECT_EQ(j["status"], 74);
  EXPECT_EQ(j["outcome"], "output-failed");
}

// A FIFO or a pipe with a reader is written without a wait; /dev/stdout and
// "-" are standard output as the shell set it up, appended to with >>.
TEST_F(OutputRuns, FifosPipesAndStandardOutput) {
  std::string fifo = work_.str() + "/screen.fifo", got = work_.str() + "/got.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int status = 0;
  std::string out = Shell(
      "--screen " + ShellQuoted(fifo) + " --report >(cat > " + ShellQuoted(got) + ")", &status);
  EXPECT_EQ(status, 0) << out;
  std::string screen(4096, '\0');
  ssize_t n = ::read(reader, screen.data(), screen.size());
  ::close(reader);
  screen.resize(n > 0 ? size_t(n) : 0);
  EXPECT_TRUE(Has(screen, "--- Installation aborted. ---")) << screen;
  // The reader of >(...) may still be at work when the shell is done.
  for (int i = 0; i < 200 && !Has(e2e::ReadFile(got), "}\n"); ++i) ::usleep(10000);
  EXPECT_EQ(nlohmann::json::parse(e2e::ReadFile(got))["outcome"], "user-abort");

  std::string log = work_.str() + "/log";
  work_.Write("log", "earlier\n");
  out = Shell("--report /dev/stdout >> " + ShellQuoted(log), &status);
  EXPECT_EQ(status, 0) << out;
  std::string logged = e2e::ReadFile(log);
  EXPECT_EQ(logged.find("earlier\n{\n  \"format\": \"tarninst-report/1\""), 0u) << logged;
  out = Shell("--screen - >> " + ShellQuoted(log), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(e2e::ReadFile(log).find(logged), 0u);
  EXPECT_TRUE(Has(e2e::ReadFile(log).substr(logged.size()), "--- Installation aborted. ---"));
}

}  // namespace
