// SIGTERM at any moment of an unattended run copying thousands of small files
// ends it as the program's own end would: what DOS wrote reaches the host,
// the report says terminated, and every file on the host is either listed as
// written, holding every byte DOS wrote of it, or named as unwritten. (A file
// the copy buffer split, the run ended between its two pieces, holds its
// first piece.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_machine.h"

extern char** environ;

namespace {

using Json = nlohmann::json;
using testing_support::TempDir;

constexpr int kFiles = 3000;

// Starts tarninst with args, standard streams on /dev/null; its pid.
pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string binary = TARN_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status, or -1 when a signal killed the process: one that came
// before the program had started (a sanitizer's start-up is slow) kills it
// as it kills any process.
int Wait(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

TEST(Termination, SigtermAtAnyMomentLeavesEveryFileWholeOrNamed) {
  TempDir work;
  std::string source = work.Sub("source");
  std::mt19937 rng(20270103);
  std::map<std::string, std::string> bytes;  // DOS name to contents
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    std::string data = testing_support::Pattern(512 + rng() % 3584, name);
    e2e::WriteFile(source, std::string("DATA/") + name, data,
                   e2e::LocalStamp(1991, 5, 20, 10, 0, 0));
    bytes[name] = data;
  }
  e2e::WriteFile(source, "TAGFILE", "\\DATA\\*.*\r\n", e2e::LocalStamp(1991, 5, 20, 10, 0, 0));
  work.Write("keys.txt", "Enter Enter Y N N N N\n");
  auto argsFor = [&](const std::string& dest, const std::string& report) {
    return std::vector<std::string>{"-A",      source + ",label=PROGRAM", "-C",       dest,
                                    "--keys",  work.str() + "/keys.txt",  "--report", report,
                                    "--clock", "1993-06-01 09:30:00",     "--heap",   "1M"};
  };

  // Whole runs, for how long one takes.
  double seconds = 1e9;
  for (int i = 0; i < 2; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::string dest = work.Sub("whole" + std::to_string(i));
    pid_t whole = Start(argsFor(dest, dest + ".json"));
    ASSERT_GT(whole, 0);
    ASSERT_EQ(Wait(whole), 0);
    seconds = std::min(
        seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(e2e::FileList(dest + "/TARN3").size(), size_t(kFiles));
  }

  int terminated = 0;
  std::uniform_real_distribution<double> moment(0.003, std::max(0.004, seconds * 0.8));
  for (int round = 0; round < 60 && terminated < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string dest = work.Sub("run" + std::to_string(round));
    std::string reportPath = work.str() + "/run" + std::to_string(round) + ".json";
    pid_t pid = Start(argsFor(dest, reportPath));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment(rng)));
    ::kill(pid, SIGTERM);
    int status = Wait(pid);
    // A run that ended before the signal came, or had not begun, is no test of it.
    if (status == 0 || (status == -1 && !e2e::Exists(reportPath))) continue;
    ++terminated;
    EXPECT_EQ(status, 128 + SIGTERM);
    Json report = Json::parse(e2e::ReadFile(reportPath), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << "no report";
    EXPECT_EQ(report["outcome"], "terminated");
    EXPECT_EQ(report["status"], 128 + SIGTERM);
    std::set<std::string> named;
    for (const Json& f : report["files"]) {
      std::string path = f["path"];
      std::string name = path.substr(path.rfind('\\') + 1);
      named.insert(name);
      std::string host = e2e::ReadFile(dest + "/TARN3/" + name);
      EXPECT_EQ(host.size(), f["size"].get<size_t>()) << name;
      EXPECT_TRUE(host == bytes[name].substr(0, host.size())) << name << " is not what DOS wrote";
    }
    for (const Json& u : report["unwritten"]) {
      std::string path = u["path"];
      named.insert(path.substr(path.rfind('\\') + 1));
    }
    for (const std::string& f : e2e::FileList(dest + "/TARN3"))
      EXPECT_TRUE(named.count(f)) << f << " is on the host but neither written nor unwritten";
    if (HasFailure()) break;
  }
  EXPECT_EQ(terminated, 20) << "too few runs were still going when the signal came";
}

}  // namespace
