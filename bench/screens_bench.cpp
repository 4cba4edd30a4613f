// Times the demo installation onto a hard disk with a screen file at every
// key wait: text alone against every format (text, PNG with the contact
// sheet, HTML, both ANSI kinds) and against text with the animated GIF, all
// measured in the same run, and prints the ratios of the medians.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The hard disk installation: all four disks, one printer, the samples, the README.
constexpr const char* kKeys = R"(
  Enter Enter
  expect "The directory, C:\TARN3, does not exist." Y
  expect "Place Printer Disk in drive A:" insert A: 2 Enter
  expect "Select Printer" Enter
  expect "Would you like to select additional printers? (Y/N):" N
  expect "Place Utilities Disk in drive A:" insert A: 3 Enter
  expect "Would you like these sample files copied? (Y/N):" Y
  expect "Place Sample Disk in drive A:" insert A: 4 Enter
  expect "Would you like to view the README file? (Y/N):" Y
  expect "TARNWELL 3  -  README" Esc
)";

int Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// One installation into a fresh hard disk and screens directory; its seconds,
// or a negative number when it failed.
double Install(const fs::path& base, const std::string& formats, size_t* screens,
               bool animation = false) {
  fs::path disks = base / "demo", c = base / "c", shots = base / "screens";
  fs::remove_all(c);
  fs::remove_all(shots);
  fs::create_directories(c);
  std::vector<std::string> args = {TARN_BINARY, "--keys",       (base / "keys.txt").string(),
                                   "--screens", shots.string(), "--screen-format",
                                   formats,     "-C",           c.string()};
  if (animation) args.insert(args.end(), {"--record", (base / "run.gif").string()});
  for (const char* disk : {"program,label=PROGRAM", "printer,label=PRINTER",
                           "utility,label=UTILITY", "sample,label=SAMPLE"})
    args.insert(args.end(), {"-A", (disks / disk).string()});
  auto start = Clock::now();
  int status = Spawn(args);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "screens_bench: the installation ended with status %d\n", status);
    return -1;
  }
  *screens = 0;
  for (const auto& f : fs::directory_iterator(shots)) *screens += f.path().extension() == ".txt";
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  fs::path base;
  if (!bench::ParseRoundsAndDir(argc, argv, &rounds, &base)) {
    std::fprintf(stderr, "usage: screens_bench [--rounds N] [--dir DIR]\n");
    return 64;
  }
  base = bench::ScratchDir(base, "screens-bench");
  if (base.empty()) return 1;
  if (Spawn({TARN_DEMO, (base / "demo").string()}) != 0) {
    std::fprintf(stderr, "screens_bench: the demo disks could not be made\n");
    return 1;
  }
  std::ofstream(base / "keys.txt") << kKeys;

  std::vector<double> text, all, gif;
  size_t screens = 0;
  for (int r = 0; r < rounds; ++r) {
    // Interleave them so that a slow moment of the machine hits all alike.
    double t = Install(base, "txt", &screens);
    double a = Install(base, "txt,png,html,ansi,ansi-utf8", &screens);
    double g = Install(base, "txt", &screens, true);
    if (t < 0 || a < 0 || g < 0) return 1;
    text.push_back(t);
    all.push_back(a);
    gif.push_back(g);
  }
  double t = bench::Median(text), a = bench::Median(all), g = bench::Median(gif);
  std::printf(
      "demo installation, %zu screens: text %.3f s, every format %.3f s, ratio %.2fx; "
      "text and the GIF %.3f s, ratio %.2fx\n",
      screens, t, a, a / t, g, g / t);
  fs::remove_all(base);
  return 0;
}
