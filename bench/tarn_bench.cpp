// Times the copy engine installing two trees (large files, many small files)
// from one fixed drive to another, against cp of the same files, and prints
// each median as a ratio to cp's.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/state.h"
#include "machine/machine.h"
#include "support/program_rig.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Workload {
  const char* name;
  fs::path source;
  double goal;  // largest acceptable ratio to cp
  uint64_t bytes = 0;
  size_t files = 0;
};

// Nothing in a copy run waits for a key; a wait would mean a prompt.
class QuietPresenter : public machine::Presenter {
 public:
  void WaitForKey() override { machine::Terminate(75); }
  void Finish(int) override {}
};

// About 160 MB in files from 1 KB to 20 MB.
void MakeLargeTree(Workload& w, std::mt19937_64& rng) {
  const size_t kKb = 1024, kMb = 1024 * 1024;
  const size_t sizes[] = {20 * kMb, 20 * kMb,  18 * kMb,  15 * kMb,  12 * kMb, 10 * kMb,
                          10 * kMb, 10 * kMb,  8 * kMb,   8 * kMb,   6 * kMb,  5 * kMb,
                          4 * kMb,  4 * kMb,   3 * kMb,   2 * kMb,   2 * kMb,  1 * kMb,
                          1 * kMb,  512 * kKb, 300 * kKb, 128 * kKb, 65000,    64 * kKb,
                          33 * kKb, 16 * kKb,  8 * kKb,   4 * kKb,   2 * kKb,  1 * kKb};
  fs::create_directories(w.source);
  int n = 0;
  for (size_t size : sizes) {
    char name[32];
    std::snprintf(name, sizeof name, "L%03d.DAT", n++);
    bench::WriteRandomFile(w.source / name, size, rng);
    w.bytes += size;
    ++w.files;
  }
}

// 5,000 files of 100 bytes to 8 KB.
void MakeSmallTree(Workload& w, std::mt19937_64& rng) {
  fs::create_directories(w.source);
  std::uniform_int_distribution<size_t> size(100, 8192);
  for (int n = 0; n < 5000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "S%04d.DAT", n);
    size_t s = size(rng);
    bench::WriteRandomFile(w.source / name, s, rng);
    w.bytes += s;
    ++w.files;
  }
}

// The script interpreter's loop for a "\*.*" line: every match staged whole,
// the buffer written whenever it fills, and once more at the end.

size_t engineMemory = 512 * 1024;  // the machine's default --memory

double RunEngine(const Workload& w, const fs::path& dest) {
  fs::create_directories(dest);
  machine::MachineConfig config;
  config.fixed.push_back({'C', dest.string()});
  config.fixed.push_back({'D', w.source.string()});
  config.memory = engineMemory;
  testing_support::ProgramRig rig(config);
  rig.m().presenter = std::make_unique<QuietPresenter>();
  rig.StartIn("D:\\");
  rig.StartScreen();
  rig.Destination("C:\\");

  auto start = Clock::now();
  try {
    bench::InstallAll("D:\\");
  } catch (const machine::ProgramExit& e) {
    std::fprintf(stderr, "tarn_bench: the copy engine ended with status %d\n", e.status);
    std::exit(1);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return seconds;
}

double RunCp(const Workload& w, const fs::path& dest) {
  std::string src = w.source.string(), dst = dest.string();
  const char* argv[] = {"cp", "-r", "--preserve=timestamps", src.c_str(), dst.c_str(), nullptr};
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::perror("tarn_bench: cp");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "tarn_bench: cp failed\n");
    std::exit(1);
  }
  return seconds;
}

// A reference: the plainest host copier, bound to 65000-byte reads and writes
// as the engine's DOS calls are, keeping modification times.
double RunPlain(const Workload& w, const fs::path& dest) {
  auto start = Clock::now();
  fs::create_directories(dest);
  std::vector<char> buffer(kMaxTransfer);
  for (const auto& e : fs::directory_iterator(w.source)) {
    int in = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open((dest / e.path().filename()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                     0644);
    if (in < 0 || out < 0) {
      std::perror("tarn_bench: plain copy");
      std::exit(1);
    }
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
      if (::write(out, buffer.data(), size_t(n)) != n) std::exit(1);
    struct stat st {};
    ::fstat(in, &st);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ::close(in);
    ::close(out);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine's copy must hold every file with its size; a fast wrong copy is no result.
void Check(const Workload& w, const fs::path& dest) {
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(w.source)) {
    fs::path copy = dest / e.path().filename();
    if (!fs::exists(copy) || fs::file_size(copy) != e.file_size()) {
      std::fprintf(stderr, "tarn_bench: %s was not copied whole\n", copy.c_str());
      std::exit(1);
    }
    ++files;
  }
  if (files != w.files) std::exit(1);
}

void Usage() {
  std::fprintf(stderr,
               "usage: tarn_bench [--rounds N] [--dir DIR] [--only large|small] [--memory KB]\n"
               "  Builds the trees under DIR (default: a new directory in $TMPDIR or /tmp),\n"
               "  warm, and removes them afterwards. --memory is the machine's copy\n"
               "  buffer (default 512).\n");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path base;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dir" && i + 1 < argc)
      base = argv[++i];
    else if (a == "--memory" && i + 1 < argc)
      engineMemory = size_t(std::max(1, std::atoi(argv[++i]))) * 1024;
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else {
      Usage();
      return 64;
    }
  }
  base = bench::ScratchDir(base, "tarn-bench");
  if (base.empty()) return 1;

  std::mt19937_64 rng(1);
  std::vector<Workload> loads;
  if (only.empty() || only == "large") loads.push_back({"large files", base / "large", 1.25});
  if (only.empty() || only == "small") loads.push_back({"small files", base / "small", 1.0});
  for (Workload& w : loads) {
    if (w.source.filename() == "large")
      MakeLargeTree(w, rng);
    else
      MakeSmallTree(w, rng);
    std::printf("%s: %zu files, %.1f MB\n", w.name, w.files, double(w.bytes) / (1 << 20));
  }

  const fs::path engineDest = base / "out-engine", cpDest = base / "out-cp",
                 plainDest = base / "out-plain";
  auto fresh = [&] {
    fs::remove_all(engineDest);
    fs::remove_all(cpDest);
    fs::remove_all(plainDest);
    sync();
  };
  std::vector<std::vector<double>> engineTimes(loads.size()), cpTimes(loads.size()),
      plainTimes(loads.size());
  // Round 0 warms the page cache and checks the engine's copy; it is not counted.
  for (int r = 0; r <= rounds; ++r) {
    for (size_t i = 0; i < loads.size(); ++i) {
      double e, c, p;
      // Alternate which goes first so neither always meets the other's dirty pages.
      if (r % 2 == 0) {
        fresh();
        e = RunEngine(loads[i], engineDest);
        if (r == 0) Check(loads[i], engineDest);
        fresh();
        c = RunCp(loads[i], cpDest);
        fresh();
        p = RunPlain(loads[i], plainDest);
      } else {
        fresh();
        p = RunPlain(loads[i], plainDest);
        fresh();
        c = RunCp(loads[i], cpDest);
        fresh();
        e = RunEngine(loads[i], engineDest);
      }
      if (r == 0) continue;
      engineTimes[i].push_back(e);
      cpTimes[i].push_back(c);
      plainTimes[i].push_back(p);
      std::printf("  round %d %-12s engine %7.3f s  cp %7.3f s  plain %7.3f s\n", r, loads[i].name,
                  e, c, p);
    }
  }
  fresh();

  // Medians of the rounds; "plain" is the 65000-byte read/write reference.
  std::printf("\n%-12s %9s %9s %9s %7s %7s %5s\n", "workload", "engine s", "cp s", "plain s",
              "engine", "plain", "goal");
  bool met = true;
  for (size_t i = 0; i < loads.size(); ++i) {
    double e = bench::Median(engineTimes[i]), c = bench::Median(cpTimes[i]),
           p = bench::Median(plainTimes[i]);
    std::printf("%-12s %9.3f %9.3f %9.3f %6.2fx %6.2fx %4.2fx%s\n", loads[i].name, e, c, p, e / c,
                p / c, loads[i].goal, e / c <= loads[i].goal ? "" : "  missed");
    met = met && e / c <= loads[i].goal;
  }
  fs::remove_all(base);
  return met ? 0 : 1;
}
