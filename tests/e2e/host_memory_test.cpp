// A host that runs out of memory, at whatever point of the demo installation,
// ends the run as an internal error with its report: never an abort or a
// crash. The address-space limit stands in for the host's memory; a
// sanitizer's own reservations do not fit under any such limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_machine.h"

namespace {

using Json = nlohmann::json;
using testing_support::TempDir;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs tarninst with args under an address-space limit; its exit status, or
// 128+N when signal N ended it.
int RunLimited(const std::vector<std::string>& args, rlim_t bytes, const std::string& errPath) {
  std::vector<std::string> copy = args;
  std::string binary = TARN_BINARY;
  std::vector<char*> argv{binary.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDWR);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(in, 1);
    dup2(err, 2);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST(HostMemory, RunningOutAnywhereEndsAsAnInternalErrorWithItsReport) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory needs more than any limit here";
  TempDir work;
  std::string demo = work.Sub("demo");
  ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  work.Write("keys.txt",
             "Enter Enter Y insert A: 2 Enter Enter N insert A: 3 Enter Y insert A: 4 Enter N\n");
  std::string keys = work.str() + "/keys.txt";
  int ended = 0, completed = 0, reported = 0;
  // From where the process gets past loading its libraries to where the whole
  // installation fits.
  for (rlim_t kib = 4096; kib <= 16384; kib += 64) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    std::string dest = work.Sub("c" + std::to_string(kib));
    std::string report = work.str() + "/r" + std::to_string(kib) + ".json";
    std::string err = work.str() + "/err.txt";
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    args.insert(args.end(), {"-C", dest, "--keys", keys, "--report", report});
    int status = RunLimited(args, kib * 1024, err);
    if (status == 127) continue;  // the loader could not map a library
    if (status == 0) {
      ++completed;
      continue;
    }
    ++ended;
    ASSERT_EQ(status, 70) << e2e::ReadFile(err);
    EXPECT_NE(e2e::ReadFile(err).find("out of host memory"), std::string::npos);
    // Past the earliest moments there is room for the report.
    if (!e2e::Exists(report)) continue;
    Json r = Json::parse(e2e::ReadFile(report), nullptr, false);
    ASSERT_FALSE(r.is_discarded()) << "a report cut short";
    ++reported;
    EXPECT_EQ(r["outcome"], "internal-error");
    EXPECT_EQ(r["status"], 70);
  }
  EXPECT_GT(ended, 0) << "no limit was tight enough to run out";
  EXPECT_GT(reported, 0) << "no run that ran out wrote its report";
  EXPECT_GT(completed, 0) << "no limit was wide enough to install";
}

}  // namespace
