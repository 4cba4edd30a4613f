// Times tarninst as a whole process on each workload of the copy engine (large
// files, the same with a small copy buffer, one very large file, many small
// files, a floppy image extracted and one written, many files into one
// directory of a hard-disk image, a report that hashes a large image,
// start-up) against the host tool that does the same job, run interleaved
// with it, and prints each median as a ratio to the tool's: of the wall time,
// of the processor time, or on one processor; and its peak memory.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "machine/media/partition_table.h"

namespace {

namespace fs = std::filesystem;
using bench::ProcessRun;

constexpr uint32_t kFloppyClusterBytes = 512;
constexpr uint32_t kFloppyDataClusters = 2847;  // a 1.44M disk's
constexpr int kFloppyFiles = 40;
constexpr int kStartBatch = 15;
// The rows of a second or more settle in fewer rounds.
constexpr int kLongRounds = 5;
constexpr int kPeakRounds = 3;
constexpr uint64_t kPartitionOffset = uint64_t(machine::kHardDiskSectorsPerTrack) * 512;
constexpr uint64_t kHugeFileBytes = 1ull << 30;
constexpr uint64_t kHashedImageBytes = 1ull << 30;

// What a row compares: wall time, processor time (user and system), or peak
// resident memory.
enum class Measure { kWall, kCpu, kPeak };

// The trees and images the rows need, made only when a row to run needs them.
enum Needs : unsigned {
  kLarge = 1,
  kSmall = 2,
  kMany = 4,     // 20,000 small files
  kHuge = 8,     // one 1 GiB file
  kGiant = 16,   // 50,000 small files
  kHashed = 32,  // a 1 GiB hard-disk image
};

// One row of the table: the program and the reference doing the same job.
struct Row {
  const char* name;
  const char* reference;
  Measure measure;
  // The largest acceptable ratio to the reference, or with absolute the
  // largest acceptable value (seconds, or bytes of peak memory).
  double goal;
  bool absolute;
  unsigned needs;
  std::function<ProcessRun()> engine;
  std::function<ProcessRun()> tool;
  std::function<bool()> check;  // after the program's first run
  // Runs of each per counted round, interleaved; the round takes each side's
  // median, so that a moment of load on the host moves neither.
  int batch = 1;
  int rounds = 0;  // at most this many counted rounds; 0: every round
};

struct Times {
  std::vector<double> engine, tool;
  uint64_t peakBytes = 0;
};

struct Paths {
  fs::path tarninst, floor;
  // Source trees, each with its TAGFILE: large files, 5,000, 20,000 and 50,000
  // small files, one 1 GiB file, the floppy's files.
  fs::path large, small, many, giant, huge, floppy;
  fs::path image;   // a full 1.44M image of the floppy tree
  fs::path hashed;  // a 1 GiB hard-disk image, its data area random
  fs::path report;
  fs::path keysFixed, keysFloppy, keysNone;
  fs::path outEngine, outTool;  // directories, emptied before each run
  fs::path imageEngine, imageTool, scratch;
};

double Value(const ProcessRun& run, Measure measure) {
  switch (measure) {
    case Measure::kWall:
      return run.seconds;
    case Measure::kCpu:
      return run.cpuSeconds;
    case Measure::kPeak:
      return double(run.peakBytes);
  }
  return 0;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The installation script copies everything on the disk, itself included.
void WriteTagfile(const fs::path& dir) { WriteText(dir / "TAGFILE", "\\*.*\r\n"); }

// About 160 MB in 30 files from 1 KB to 20 MB.
void MakeLargeTree(const fs::path& dir, std::mt19937_64& rng) {
  const size_t kKb = 1024, kMb = 1024 * 1024;
  const size_t sizes[] = {20 * kMb, 20 * kMb,  18 * kMb,  15 * kMb,  12 * kMb, 10 * kMb,
                          10 * kMb, 10 * kMb,  8 * kMb,   8 * kMb,   6 * kMb,  5 * kMb,
                          4 * kMb,  4 * kMb,   3 * kMb,   2 * kMb,   2 * kMb,  1 * kMb,
                          1 * kMb,  512 * kKb, 300 * kKb, 128 * kKb, 65000,    64 * kKb,
                          33 * kKb, 16 * kKb,  8 * kKb,   4 * kKb,   2 * kKb,  1 * kKb};
  fs::create_directories(dir);
  int n = 0;
  for (size_t size : sizes) {
    char name[32];
    std::snprintf(name, sizeof name, "L%03d.DAT", n++);
    bench::WriteRandomFile(dir / name, size, rng);
  }
  WriteTagfile(dir);
}

// `count` files of 1 KB to 8 KB.
void MakeSmallTree(const fs::path& dir, int count, std::mt19937_64& rng) {
  fs::create_directories(dir);
  std::uniform_int_distribution<size_t> size(1024, 8192);
  for (int n = 0; n < count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "S%05d.DAT", n);
    bench::WriteRandomFile(dir / name, size(rng), rng);
  }
  WriteTagfile(dir);
}

void MakeHugeTree(const fs::path& dir, std::mt19937_64& rng) {
  fs::create_directories(dir);
  bench::WriteRandomFile(dir / "HUGE.DAT", kHugeFileBytes, rng);
  WriteTagfile(dir);
}

// A new hard-disk image of tarninst's making, its free data area filled with
// random bytes, so that hashing it reads real pages.
void MakeHashedImage(const Paths& p, std::mt19937_64& rng) {
  bench::SpawnExpecting(
      {p.tarninst.string(), "-A", p.floppy.string() + ",label=PROGRAM", "-C",
       p.hashed.string() + ",new,size=" + std::to_string(kHashedImageBytes >> 20) + "M", "--keys",
       p.keysNone.string()},
      75);
  const uint64_t from = 4ull << 20;  // past the FATs and the root
  std::fstream out(p.hashed, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(std::streamoff(from));
  std::vector<uint64_t> block(1 << 14);
  for (uint64_t at = from; at < kHashedImageBytes; at += block.size() * 8) {
    for (uint64_t& w : block) w = rng();
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
  }
  if (!out) {
    std::fprintf(stderr, "tarn_bench: %s cannot be filled\n", p.hashed.c_str());
    std::exit(1);
  }
}

std::vector<std::string> FilesOf(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// 40 files that, with the one-cluster TAGFILE, take every data cluster of a
// 1.44M disk; the image holds them under the label PROGRAM.
void MakeFloppy(const Paths& p, std::mt19937_64& rng) {
  fs::create_directories(p.floppy);
  int n = 0;
  for (size_t size : bench::FillingSizes(rng, kFloppyFiles, kFloppyDataClusters - 1,
                                         kFloppyClusterBytes, 1024, 200 * 1024)) {
    char name[32];
    std::snprintf(name, sizeof name, "F%03d.DAT", n++);
    bench::WriteRandomFile(p.floppy / name, size, rng);
  }
  WriteTagfile(p.floppy);
  std::string image = p.image.string();
  bench::SpawnExpecting({"mformat", "-i", image, "-C", "-f", "1440", "-v", "PROGRAM", "::"}, 0);
  std::vector<std::string> args = {"mcopy", "-m", "-i", image};
  for (const std::string& f : FilesOf(p.floppy)) args.push_back(f);
  args.push_back("::");
  bench::SpawnExpecting(args, 0);
}

// Keys for an installation onto C:\TARN3 (created), onto drive B:, and none.
void WriteKeys(const Paths& p) {
  const char* end = "expect \"Would you like to view the README file?\" N\n";
  WriteText(p.keysFixed, std::string("Enter Enter Y\n") + end);
  WriteText(p.keysFloppy,
            std::string("Enter Backspace Backspace Backspace Backspace Backspace Backspace "
                        "Backspace Backspace \"B:\" Enter Enter\n") +
                end);
  WriteText(p.keysNone, "");
}

// An installation onto C:\TARN3 of disk (the fixed disk's directory when
// empty), with the copy buffer of memory (the default when null), on processor
// cpu (any when null).
ProcessRun Install(const Paths& p, const std::string& source, const char* memory,
                   const char* cpu = nullptr, const std::string& disk = {}) {
  fs::create_directories(p.outEngine);
  std::vector<std::string> args;
  if (cpu) args = {"taskset", "-c", cpu};
  for (const std::string& a :
       {p.tarninst.string(), std::string("-A"), source, std::string("-C"),
        disk.empty() ? p.outEngine.string() : disk, std::string("--keys"), p.keysFixed.string()})
    args.push_back(a);
  if (memory) {
    args.push_back("--memory");
    args.push_back(memory);
  }
  return bench::SpawnExpecting(args, 0);
}

ProcessRun Cp(const Paths& p, const fs::path& source, const char* cpu = nullptr) {
  std::vector<std::string> args;
  if (cpu) args = {"taskset", "-c", cpu};
  for (const char* a : {"cp", "-r", "--preserve=timestamps"}) args.push_back(a);
  args.push_back(source.string());
  args.push_back(p.outTool.string());
  return bench::SpawnExpecting(args, 0);
}

ProcessRun Floor(const Paths& p, const fs::path& source) {
  return bench::SpawnExpecting({p.floor.string(), source.string(), p.outTool.string()}, 0);
}

// Both times of a program made of two processes.
ProcessRun Sum(ProcessRun a, const ProcessRun& b) {
  a.seconds += b.seconds;
  a.cpuSeconds += b.cpuSeconds;
  a.peakBytes = std::max(a.peakBytes, b.peakBytes);
  return a;
}

ProcessRun MtoolsWrite(const Paths& p, const fs::path& image) {
  ProcessRun format =
      bench::SpawnExpecting({"mformat", "-i", image.string(), "-C", "-f", "1440", "::"}, 0);
  std::vector<std::string> args = {"mcopy", "-m", "-i", image.string()};
  for (const std::string& f : FilesOf(p.floppy)) args.push_back(f);
  args.push_back("::");
  return Sum(format, bench::SpawnExpecting(args, 0));
}

ProcessRun MtoolsExtract(const fs::path& image, const fs::path& dir) {
  fs::create_directories(dir);
  return bench::SpawnExpecting({"mcopy", "-s", "-m", "-i", image.string(), "::*", dir.string()}, 0);
}

// The image the program wrote must pass fsck and give every file back.
bool CheckImage(const Paths& p) {
  if (bench::Spawn({"fsck.fat", "-n", p.imageEngine.string()}).status != 0) {
    std::fprintf(stderr, "tarn_bench: fsck.fat finds faults in %s\n", p.imageEngine.c_str());
    return false;
  }
  fs::remove_all(p.scratch);
  MtoolsExtract(p.imageEngine, p.scratch);
  bool same = bench::SameFiles(p.floppy, p.scratch);
  fs::remove_all(p.scratch);
  return same;
}

// The 20,000 files of the tree, read back from the image's C:\TARN3.
bool CheckManyOnImage(const Paths& p) {
  fs::remove_all(p.scratch);
  fs::create_directories(p.scratch);
  std::string image = p.imageEngine.string() + "@@" + std::to_string(kPartitionOffset);
  bench::SpawnExpecting({"mcopy", "-n", "-m", "-i", image, "::TARN3/*", p.scratch.string()}, 0);
  bool same = bench::SameFiles(p.many, p.scratch);
  fs::remove_all(p.scratch);
  return same;
}

// The report gives the image's digest as openssl computes it, before and after.
bool CheckReport(const Paths& p) {
  std::string out = bench::OutputOf({"openssl", "dgst", "-sha256", "-r", p.hashed.string()});
  std::string digest = out.substr(0, out.find(' '));
  std::ifstream in(p.report);
  std::string report((std::istreambuf_iterator<char>(in)), {});
  size_t first = report.find("\"" + digest + "\"");
  if (digest.size() != 64 || first == std::string::npos ||
      report.find("\"" + digest + "\"", first + 1) == std::string::npos) {
    std::fprintf(stderr, "tarn_bench: the report does not give %s's digest twice\n",
                 p.hashed.c_str());
    return false;
  }
  return true;
}

ProcessRun Openssl(const Paths& p) {
  return bench::SpawnExpecting({"openssl", "dgst", "-sha256", p.hashed.string()}, 0);
}

std::vector<Row> MakeRows(const Paths& p) {
  fs::path installed = p.outEngine / "TARN3";
  std::string large = p.large.string() + ",label=PROGRAM";
  std::string small = p.small.string() + ",label=PROGRAM";
  std::string floppy = p.floppy.string() + ",label=PROGRAM";
  std::vector<Row> rows;
  auto sameLarge = [=] { return bench::SameFiles(p.large, installed); };
  auto sameSmall = [=] { return bench::SameFiles(p.small, installed); };
  rows.push_back({"(a) large files", "cp", Measure::kWall, 1.25, false, kLarge,
                  [=] { return Install(p, large, nullptr); }, [=] { return Cp(p, p.large); },
                  sameLarge});
  rows.push_back({"(a) --memory 64K", "cp", Measure::kWall, 1.6, false, kLarge,
                  [=] { return Install(p, large, "64K"); }, [=] { return Cp(p, p.large); },
                  sameLarge});
  rows.push_back({"(a) large files, CPU", "cp", Measure::kCpu, 1.0, false, kLarge,
                  [=] { return Install(p, large, nullptr); }, [=] { return Cp(p, p.large); },
                  sameLarge});
  rows.push_back({"(a) large files, floor", "floor", Measure::kWall, 1.10, false, kLarge,
                  [=] { return Install(p, large, nullptr); }, [=] { return Floor(p, p.large); },
                  sameLarge});
  rows.push_back({"one 1 GiB file, floor", "floor", Measure::kWall, 1.05, false, kHuge,
                  [=] { return Install(p, p.huge.string() + ",label=PROGRAM", nullptr); },
                  [=] { return Floor(p, p.huge); },
                  [=] { return bench::SameFiles(p.huge, installed); }, 1, kLongRounds});
  rows.push_back({"(b) small files", "cp", Measure::kWall, 1.0, false, kSmall,
                  [=] { return Install(p, small, nullptr); }, [=] { return Cp(p, p.small); },
                  sameSmall});
  rows.push_back({"(b) small files, CPU", "cp", Measure::kCpu, 1.0, false, kSmall,
                  [=] { return Install(p, small, nullptr); }, [=] { return Cp(p, p.small); },
                  sameSmall});
  rows.push_back({"(b) small, one CPU", "cp, one CPU", Measure::kWall, 1.0, false, kSmall,
                  [=] { return Install(p, small, nullptr, "0"); },
                  [=] { return Cp(p, p.small, "0"); }, sameSmall});
  rows.push_back({"(d) extract 1.44M", "mcopy", Measure::kWall, 0.9, false, 0,
                  [=] { return Install(p, p.image.string(), nullptr); },
                  [=] { return MtoolsExtract(p.image, p.outTool); },
                  [=] { return bench::SameFiles(p.floppy, installed); }});
  rows.push_back({"(d) new 1.44M", "mformat+mcopy", Measure::kWall, 0.8, false, 0,
                  [=] {
                    return bench::SpawnExpecting(
                        {p.tarninst.string(), "-A", floppy, "-B", p.imageEngine.string() + ",new",
                         "--keys", p.keysFloppy.string()},
                        0);
                  },
                  [=] { return MtoolsWrite(p, p.imageTool); }, [=] { return CheckImage(p); }});
  // One directory of a hard-disk image: four times the files, at most 4.5
  // times the time.
  std::string newImage = p.imageEngine.string() + ",new,size=256M";
  rows.push_back(
      {"20,000 into one dir", "5,000 into one", Measure::kWall, 4.5, false, kMany | kSmall,
       [=] { return Install(p, p.many.string() + ",label=PROGRAM", nullptr, nullptr, newImage); },
       [=] { return Install(p, small, nullptr, nullptr, newImage); },
       [=] { return CheckManyOnImage(p); }});
  // The run ends at the first key wait: what it costs is hashing the image
  // before and after.
  rows.push_back({"--report, 1 GiB image", "openssl twice", Measure::kWall, 1.2, false, kHashed,
                  [=] {
                    return bench::SpawnExpecting(
                        {p.tarninst.string(), "-A", floppy, "-C", p.hashed.string() + ",ro",
                         "--keys", p.keysNone.string(), "--report", p.report.string()},
                        75);
                  },
                  [=] { return Sum(Openssl(p), Openssl(p)); }, [=] { return CheckReport(p); }, 1,
                  kLongRounds});
  rows.push_back({"50,000 small files", "cp", Measure::kPeak, 12.0 * (1 << 20), true, kGiant,
                  [=] { return Install(p, p.giant.string() + ",label=PROGRAM", nullptr); },
                  [=] { return Cp(p, p.giant); },
                  [=] { return bench::SameFiles(p.giant, installed); }, 1, kPeakRounds});
  // The key script runs out at the first key wait, which ends the run with 75.
  rows.push_back(
      {"start-up", "true", Measure::kWall, 0.0015, true, 0,
       [=] {
         fs::create_directories(p.outEngine);
         return bench::SpawnExpecting(
             {p.tarninst.string(), "-A", floppy, "-C", p.outEngine, "--keys", p.keysNone.string()},
             75);
       },
       [] { return bench::SpawnExpecting({"true"}, 0); }, [] { return true; }, kStartBatch});
  return rows;
}

// A counted round of a row with a batch: the runs alternate which goes first.
void RunBatch(const Row& row, int turn, double* e, double* t) {
  std::vector<double> es, ts;
  for (int k = 0; k < row.batch; ++k) {
    if ((turn + k) % 2 == 0) {
      es.push_back(Value(row.engine(), row.measure));
      ts.push_back(Value(row.tool(), row.measure));
    } else {
      ts.push_back(Value(row.tool(), row.measure));
      es.push_back(Value(row.engine(), row.measure));
    }
  }
  *e = bench::Median(es);
  *t = bench::Median(ts);
}

// A row's value as the table shows it: seconds or MB.
std::string Shown(double value, Measure measure) {
  char text[32];
  if (measure == Measure::kPeak)
    std::snprintf(text, sizeof text, "%.1f MB", value / (1 << 20));
  else
    std::snprintf(text, sizeof text, "%.4f s", value);
  return text;
}

std::string ShownGoal(const Row& row) {
  char text[32];
  if (!row.absolute)
    std::snprintf(text, sizeof text, "%.2fx", row.goal);
  else if (row.measure == Measure::kPeak)
    std::snprintf(text, sizeof text, "%.0f MB", row.goal / (1 << 20));
  else
    std::snprintf(text, sizeof text, "%.2fms", row.goal * 1000);
  return text;
}

std::string ShownRatio(const Row& row, double e, double t) {
  char text[32];
  if (!row.absolute)
    std::snprintf(text, sizeof text, "%.2fx", e / t);
  else if (row.measure == Measure::kPeak)
    std::snprintf(text, sizeof text, "%.1f MB", e / (1 << 20));
  else
    std::snprintf(text, sizeof text, "%.2fms", e * 1000);
  return text;
}

const char* MeasureName(Measure measure) {
  switch (measure) {
    case Measure::kWall:
      return "wall";
    case Measure::kCpu:
      return "cpu";
    case Measure::kPeak:
      return "peak";
  }
  return "";
}

// tarninst beside the directory of this program, as the build lays them out.
fs::path DefaultTarninst() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("tarninst") : self.parent_path().parent_path() / "tarninst";
}

// copy_floor beside this program.
fs::path DefaultFloor() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("copy_floor") : self.parent_path() / "copy_floor";
}

void Usage() {
  std::fprintf(stderr,
               "usage: tarn_bench [--rounds N] [--dir DIR] [--only NAME] [--tarninst PATH]\n"
               "  Builds the trees and images under DIR (default: a new directory in $TMPDIR\n"
               "  or /tmp), runs every row N rounds (default 15; the rows of a second or more\n"
               "  at most 5, peak memory 3) after a warming round that checks the program's\n"
               "  output, and removes them afterwards; a round of start-up is the median of\n"
               "  15 runs of each side. --only runs the rows whose names contain NAME. Needs\n"
               "  cp, taskset, openssl, mtools and fsck.fat on the PATH, and about 4 GB in DIR.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The rows of a few milliseconds vary from round to round more than the
  // others; 15 rounds keep their medians steady.
  int rounds = 15;
  fs::path base;
  std::string only;
  Paths p;
  p.tarninst = DefaultTarninst();
  p.floor = DefaultFloor();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dir" && i + 1 < argc)
      base = argv[++i];
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--tarninst" && i + 1 < argc)
      p.tarninst = argv[++i];
    else {
      Usage();
      return 64;
    }
  }
  base = bench::ScratchDir(base, "tarn-bench");
  if (base.empty()) return 1;
  p.large = base / "large";
  p.small = base / "small";
  p.many = base / "many";
  p.giant = base / "giant";
  p.huge = base / "huge";
  p.floppy = base / "floppy";
  p.image = base / "full.img";
  p.hashed = base / "hashed.img";
  p.report = base / "report.json";
  p.keysFixed = base / "keys-fixed.txt";
  p.keysFloppy = base / "keys-floppy.txt";
  p.keysNone = base / "keys-none.txt";
  p.outEngine = base / "out-engine";
  p.outTool = base / "out-tool";
  p.imageEngine = base / "engine.img";
  p.imageTool = base / "tool.img";
  p.scratch = base / "check";

  std::mt19937_64 rng(1);
  std::vector<Row> rows;
  for (Row& row : MakeRows(p))
    if (only.empty() || std::strstr(row.name, only.c_str())) rows.push_back(std::move(row));
  unsigned needs = 0;
  for (const Row& row : rows) needs |= row.needs;
  if (needs & kLarge) MakeLargeTree(p.large, rng);
  if (needs & kSmall) MakeSmallTree(p.small, 5000, rng);
  if (needs & kMany) MakeSmallTree(p.many, 20000, rng);
  if (needs & kGiant) MakeSmallTree(p.giant, 50000, rng);
  if (needs & kHuge) MakeHugeTree(p.huge, rng);
  MakeFloppy(p, rng);
  WriteKeys(p);
  if (needs & kHashed) MakeHashedImage(p, rng);
  std::printf("program: %s\n", p.tarninst.c_str());

  auto fresh = [&] {
    fs::remove_all(p.outEngine);
    fs::remove_all(p.outTool);
    fs::remove(p.imageEngine);
    fs::remove(p.imageTool);
    sync();
  };
  // Round 0 warms the page cache and checks the program's output; it is not counted.
  bool sound = true;
  std::vector<Times> times(rows.size());
  for (int r = 0; r <= rounds; ++r) {
    for (size_t i = 0; i < rows.size(); ++i) {
      Row& row = rows[i];
      if (r > 0 && row.rounds > 0 && r > row.rounds) continue;
      ProcessRun e, t;
      double ev = 0, tv = 0;
      // Alternate which goes first so neither always meets the other's dirty pages.
      fresh();
      bench::MeasurePeaks(r == 0 || row.measure == Measure::kPeak);
      if (r > 0 && row.batch > 1) {
        RunBatch(row, r + int(i), &ev, &tv);
      } else if ((r + int(i)) % 2 == 0) {
        e = row.engine();
        if (r == 0 && !row.check()) sound = false;
        fresh();
        t = row.tool();
      } else {
        t = row.tool();
        fresh();
        e = row.engine();
        if (r == 0 && !row.check()) sound = false;
      }
      bench::MeasurePeaks(false);
      if (r == 0) {
        times[i].peakBytes = e.peakBytes;
        continue;
      }
      if (row.batch <= 1) {
        ev = Value(e, row.measure);
        tv = Value(t, row.measure);
      }
      times[i].engine.push_back(ev);
      times[i].tool.push_back(tv);
      std::printf("  round %d %-22s tarninst %10s  %s %10s\n", r, row.name,
                  Shown(ev, row.measure).c_str(), row.reference, Shown(tv, row.measure).c_str());
      std::fflush(stdout);
    }
  }
  fresh();
  fs::remove_all(base);

  std::printf("\nmedians of %d rounds (%d for the rows of a second or more, %d for peak memory)\n",
              rounds, std::min(rounds, kLongRounds), std::min(rounds, kPeakRounds));
  std::printf("%-22s %-4s %11s %11s %-15s %8s %8s %8s\n", "workload", "of", "tarninst", "reference",
              "reference is", "ratio", "goal", "peak MB");
  bool met = sound;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    double e = bench::Median(times[i].engine), t = bench::Median(times[i].tool);
    bool ok = row.absolute ? e <= row.goal : e <= row.goal * t;
    met = met && ok;
    std::printf("%-22s %-4s %11s %11s %-15s %8s %8s %8.1f%s\n", row.name, MeasureName(row.measure),
                Shown(e, row.measure).c_str(), Shown(t, row.measure).c_str(), row.reference,
                ShownRatio(row, e, t).c_str(), ShownGoal(row).c_str(),
                double(times[i].peakBytes) / (1 << 20), ok ? "" : "  missed");
    // Starting any process costs what the reference takes; a loaded host shows it.
    if (row.absolute && row.measure == Measure::kWall)
      std::printf("%-22s %.2fms above %s\n", "", (e - t) * 1000, row.reference);
    if (row.batch > 1)
      std::printf("%-22s each round the median of %d runs of each\n", "", row.batch);
  }
  if (!sound) std::printf("the program's output was wrong in the warming round\n");
  return met ? 0 : 1;
}
