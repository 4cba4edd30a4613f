/*
 * Starts programs and measures them, makes and compares the files they work on, and drives the
 * copy loop in process. Spawn and SpawnExpecting both go through Run, which reads one shared flag,
 * set by MeasurePeaks, to decide whether peak_run goes in front; OutputOf uses popen and ignores
 * that flag. A failed start in Run, or a status SpawnExpecting was not told to expect, ends the
 * whole benchmark with status 1, while the comparison helpers return false.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/dos.h"
#include "install/state.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 4, 1, 3,
// 2 gives (2 + 3) / 2 = 2.5. The list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool ParseRoundsAndDir(int argc, char** argv, int* rounds, std::filesystem::path* base) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option without its value falls through to the false branch. atoi gives 0 for text that is
    // no number, which max raises to 1.
    if (a == "--rounds" && i + 1 < argc)
      *rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dir" && i + 1 < argc)
      *base = argv[++i];
    else
      return false;
  }
  return true;
}

fs::path ScratchDir(const fs::path& base, const char* name) {
  if (!base.empty()) {
    fs::path dir = base / name;
    // Everything below base/name is deleted here; the rest of base is left alone.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
  std::string tmpl = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) {
    std::perror(name);
    return {};
  }
  return tmpl;
}

// Written in pieces, so that the benchmark's own memory stays small.
void WriteRandomFile(const fs::path& path, size_t size, std::mt19937_64& rng) {
  std::vector<uint64_t> block(1 << 14);
  std::ofstream out(path, std::ios::binary);
  for (size_t left = size; left > 0;) {
    for (uint64_t& w : block) w = rng();
    // A block is 16384 words of 8 bytes, 128 KiB. A shorter last piece still advances the
    // generator by a full block.
    size_t n = std::min(left, block.size() * 8);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
    left -= n;
  }
}

std::vector<size_t> FillingSizes(std::mt19937_64& rng, int files, uint32_t clusters,
                                 uint32_t clusterBytes, size_t lo, size_t hi) {
  auto clustersOf = [&](size_t size) { return uint32_t((size + clusterBytes - 1) / clusterBytes); };
  // The ideal sizes form a geometric series: three files from 1000 to 100000 want 1000, 10000 and
  // 100000. The exponent divides by files - 1, so files must be at least 2.
  std::vector<double> want;
  for (int i = 0; i < files; ++i)
    want.push_back(double(lo) * std::pow(double(hi) / double(lo), double(i) / (files - 1)));
  std::shuffle(want.begin(), want.end(), rng);
  double total = 0;
  for (double w : want) total += w;
  std::vector<size_t> sizes;
  uint32_t used = 0;
  std::uniform_int_distribution<size_t> tail(1, clusterBytes - 1);
  for (int i = 0; i + 1 < files; ++i) {
    // One cluster per file is held back to pay for the tail added below. With 512-byte clusters, a
    // share of 5300 bytes becomes 10 * 512 = 5120, plus a tail of, say, 100: 5220 bytes in 11
    // clusters.
    double share = want[size_t(i)] * (clusters - uint32_t(files)) * clusterBytes / total;
    size_t size =
        std::clamp<size_t>(size_t(share) / clusterBytes * clusterBytes + tail(rng), lo, hi);
    sizes.push_back(size);
    used += clustersOf(size);
  }
  // The last file takes all that is left, less a tail shorter than a cluster: 7 clusters of 512
  // and a tail of 100 give 3484 bytes, still 7 clusters. The subtraction is unsigned, so used must
  // be below clusters.
  sizes.push_back(size_t(clusters - used) * clusterBytes - tail(rng));
  return sizes;
}

namespace {

bool measuringPeaks = false;

// peak_run beside the benchmark, as the build lays them out.
std::string PeakRun() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("peak_run") : (self.parent_path() / "peak_run").string();
}

double Seconds(const struct timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Starts args with standard error into errFd; the finished run.
ProcessRun Run(std::vector<std::string> args, int errFd) {
  int peakFd = -1;
  if (measuringPeaks) {
    // This has to come before argv is built, because argv points into the strings of args.
    args.insert(args.begin(), PeakRun());
    peakFd = memfd_create("peak", MFD_CLOEXEC);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  // The duplicate on descriptor 3 stays open across exec, while the close-on-exec original does
  // not reach the program.
  if (peakFd >= 0) posix_spawn_file_actions_adddup2(&actions, peakFd, 3);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    std::fprintf(stderr, "bench: %s: %s\n", argv[0], std::strerror(err));
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ProcessRun run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // wait4 also counts children the process has waited for, so behind peak_run the program's own
  // time is still included.
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakBytes = uint64_t(usage.ru_maxrss) * 1024;
  if (peakFd >= 0) {
    char text[32] = {};
    // The child's write moved the offset both descriptors share, so this reads from position 0.
    // The byte kept back stays zero and ends the number for strtoull.
    ssize_t n = pread(peakFd, text, sizeof text - 1, 0);
    run.peakBytes = n > 0 ? uint64_t(std::strtoull(text, nullptr, 10)) * 1024 : 0;
    close(peakFd);
  }
  return run;
}

}  // namespace

void MeasurePeaks(bool on) { measuringPeaks = on; }

ProcessRun Spawn(const std::vector<std::string>& args) { return Run(args, -1); }

std::string OutputOf(const std::vector<std::string>& args) {
  std::string command;
  for (const std::string& a : args) {
    std::string quoted = "'";
    // A quote inside an argument closes the quoting, is escaped and opens it again: it's becomes
    // 'it'\''s'.
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += quoted + "' ";
  }
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (pclose(p) != 0) {
    std::fprintf(stderr, "bench: %sfailed\n", command.c_str());
    return {};
  }
  return out;
}

ProcessRun SpawnExpecting(const std::vector<std::string>& args, int status) {
  int errFd = memfd_create("stderr", MFD_CLOEXEC);
  ProcessRun run = Run(args, errFd);
  if (run.status != status) {
    std::string line;
    for (const std::string& a : args) line += " " + a;
    std::fprintf(stderr, "bench: ended with status %d, not %d:%s\n", run.status, status,
                 line.c_str());
    char text[4096];
    ssize_t n = errFd >= 0 ? pread(errFd, text, sizeof text, 0) : 0;
    if (n > 0) std::fwrite(text, 1, size_t(n), stderr);
    std::exit(1);
  }
  if (errFd >= 0) close(errFd);
  return run;
}

namespace {

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 16), by(1 << 16);
  for (;;) {
    x.read(bx.data(), std::streamsize(bx.size()));
    y.read(by.data(), std::streamsize(by.size()));
    if (x.gcount() != y.gcount()) return false;
    if (x.gcount() == 0) return true;
    if (std::memcmp(bx.data(), by.data(), size_t(x.gcount())) != 0) return false;
  }
}

}  // namespace

bool SameFiles(const fs::path& from, const fs::path& to) {
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(from)) {
    fs::path copy = to / e.path().filename();
    if (!fs::is_regular_file(copy) || !SameBytes(e.path(), copy)) {
      std::fprintf(stderr, "bench: %s is not a whole copy of %s\n", copy.c_str(), e.path().c_str());
      return false;
    }
    ++files;
  }
  // Names in a directory are unique, so once every entry of from has its copy, an equal count
  // rules out extras.
  size_t found = size_t(std::distance(fs::directory_iterator(to), fs::directory_iterator()));
  if (found != files) {
    std::fprintf(stderr, "bench: %s holds %zu entries, not %zu\n", to.c_str(), found, files);
    return false;
  }
  return true;
}

void InstallAll(const char* from) {
  ResetCopyBuffer();
  FindData found;
  // The finds report into found through this address, so it is set before the first one.
  DosSetDta(&found);
  char pattern[kPathSize];
  std::snprintf(pattern, sizeof pattern, "%s*.*", from);
  for (bool more = DosFindFirst(pattern, 0x03); more; more = DosFindNext()) {
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s%.12s", from, found.name);
    CopyWholeFile(path, 0);
  }
  FlushCopies();
}

}  // namespace bench
