// Times tarninst as a whole process on each workload of the copy engine (large
// files, the same with a small copy buffer, many small files, a floppy image
// extracted and one written, start-up) against the host tool that does the same
// job, run interleaved with it, and prints each median as a ratio to the tool's.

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

namespace {

namespace fs = std::filesystem;
using bench::ProcessRun;

constexpr uint32_t kFloppyClusterBytes = 512;
constexpr uint32_t kFloppyDataClusters = 2847;  // a 1.44M disk's
constexpr int kFloppyFiles = 40;
constexpr int kStartBatch = 15;

// One row of the table: the program and the reference doing the same job.
struct Row {
  const char* name;
  const char* reference;
  // The largest acceptable ratio to the reference, or with absolute the
  // largest acceptable time in seconds.
  double goal;
  bool absolute;
  std::function<ProcessRun()> engine;
  std::function<ProcessRun()> tool;
  std::function<bool()> check;  // after the program's first run
  // Runs of each per counted round, interleaved; the round takes each side's
  // median, so that a moment of load on the host moves neither.
  int batch = 1;
};

struct Times {
  std::vector<double> engine, tool;
  uint64_t peakBytes = 0;
};

struct Paths {
  fs::path tarninst;
  fs::path large, small, floppy;  // source trees, each with its TAGFILE
  fs::path image;                 // a full 1.44M image of the floppy tree
  fs::path keysFixed, keysFloppy, keysNone;
  fs::path outEngine, outTool;  // directories, emptied before each run
  fs::path imageEngine, imageTool, scratch;
};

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

// 5,000 files of 1 KB to 8 KB.
void MakeSmallTree(const fs::path& dir, std::mt19937_64& rng) {
  fs::create_directories(dir);
  std::uniform_int_distribution<size_t> size(1024, 8192);
  for (int n = 0; n < 5000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "S%04d.DAT", n);
    bench::WriteRandomFile(dir / name, size(rng), rng);
  }
  WriteTagfile(dir);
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

ProcessRun Install(const Paths& p, const fs::path& source, const char* memory) {
  fs::create_directories(p.outEngine);
  std::vector<std::string> args = {p.tarninst.string(), "-A",     source.string(),     "-C",
                                   p.outEngine,         "--keys", p.keysFixed.string()};
  if (memory) {
    args.push_back("--memory");
    args.push_back(memory);
  }
  return bench::SpawnExpecting(args, 0);
}

ProcessRun Cp(const Paths& p, const fs::path& source) {
  return bench::SpawnExpecting(
      {"cp", "-r", "--preserve=timestamps", source.string(), p.outTool.string()}, 0);
}

// Both times of a program made of two processes.
ProcessRun Sum(ProcessRun a, const ProcessRun& b) {
  a.seconds += b.seconds;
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

std::vector<Row> MakeRows(const Paths& p) {
  fs::path installed = p.outEngine / "TARN3";
  std::string large = p.large.string() + ",label=PROGRAM";
  std::string small = p.small.string() + ",label=PROGRAM";
  std::string floppy = p.floppy.string() + ",label=PROGRAM";
  std::vector<Row> rows;
  rows.push_back({"(a) large files", "cp", 1.25, false, [=] { return Install(p, large, nullptr); },
                  [=] { return Cp(p, p.large); },
                  [=] { return bench::SameFiles(p.large, installed); }});
  rows.push_back({"(a) --memory 64K", "cp", 1.6, false, [=] { return Install(p, large, "64K"); },
                  [=] { return Cp(p, p.large); },
                  [=] { return bench::SameFiles(p.large, installed); }});
  rows.push_back({"(b) small files", "cp", 1.0, false, [=] { return Install(p, small, nullptr); },
                  [=] { return Cp(p, p.small); },
                  [=] { return bench::SameFiles(p.small, installed); }});
  rows.push_back({"(d) extract 1.44M", "mcopy", 0.9, false,
                  [=] { return Install(p, p.image, nullptr); },
                  [=] { return MtoolsExtract(p.image, p.outTool); },
                  [=] { return bench::SameFiles(p.floppy, installed); }});
  rows.push_back({"(d) new 1.44M", "mformat+mcopy", 0.8, false,
                  [=] {
                    return bench::SpawnExpecting(
                        {p.tarninst.string(), "-A", floppy, "-B", p.imageEngine.string() + ",new",
                         "--keys", p.keysFloppy.string()},
                        0);
                  },
                  [=] { return MtoolsWrite(p, p.imageTool); }, [=] { return CheckImage(p); }});
  // The key script runs out at the first key wait, which ends the run with 75.
  rows.push_back(
      {"start-up", "true", 0.0015, true,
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
void RunBatch(const Row& row, int turn, ProcessRun* e, ProcessRun* t) {
  std::vector<double> es, ts;
  for (int k = 0; k < row.batch; ++k) {
    if ((turn + k) % 2 == 0) {
      es.push_back(row.engine().seconds);
      ts.push_back(row.tool().seconds);
    } else {
      ts.push_back(row.tool().seconds);
      es.push_back(row.engine().seconds);
    }
  }
  e->seconds = bench::Median(es);
  t->seconds = bench::Median(ts);
}

// tarninst beside the directory of this program, as the build lays them out.
fs::path DefaultTarninst() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("tarninst") : self.parent_path().parent_path() / "tarninst";
}

void Usage() {
  std::fprintf(stderr,
               "usage: tarn_bench [--rounds N] [--dir DIR] [--only NAME] [--tarninst PATH]\n"
               "  Builds the trees and images under DIR (default: a new directory in $TMPDIR\n"
               "  or /tmp), runs every row N rounds (default 15) after a warming round that\n"
               "  checks the program's output, and removes them afterwards; a round of\n"
               "  start-up is the median of 15 runs of each side. --only runs the rows whose\n"
               "  names contain NAME. Needs cp, mtools and fsck.fat on the PATH.\n");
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
  p.floppy = base / "floppy";
  p.image = base / "full.img";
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
  auto uses = [&](const char* name) {
    for (const Row& row : rows)
      if (std::strstr(row.name, name)) return true;
    return false;
  };
  if (uses("(a)")) MakeLargeTree(p.large, rng);
  if (uses("(b)")) MakeSmallTree(p.small, rng);
  MakeFloppy(p, rng);
  WriteKeys(p);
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
      ProcessRun e, t;
      // Alternate which goes first so neither always meets the other's dirty pages.
      fresh();
      bench::MeasurePeaks(r == 0);
      if (r > 0 && row.batch > 1) {
        RunBatch(row, r + int(i), &e, &t);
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
      times[i].engine.push_back(e.seconds);
      times[i].tool.push_back(t.seconds);
      std::printf("  round %d %-18s tarninst %8.4f s  %s %8.4f s\n", r, row.name, e.seconds,
                  row.reference, t.seconds);
      std::fflush(stdout);
    }
  }
  fresh();
  fs::remove_all(base);

  std::printf("\nmedians of %d rounds\n%-18s %11s %11s %-14s %7s %7s %8s\n", rounds, "workload",
              "tarninst s", "tool s", "tool", "ratio", "goal", "peak MB");
  bool met = sound;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    double e = bench::Median(times[i].engine), t = bench::Median(times[i].tool);
    bool ok = row.absolute ? e <= row.goal : e / t <= row.goal;
    met = met && ok;
    char ratio[16], goal[16];
    if (row.absolute) {
      std::snprintf(ratio, sizeof ratio, "%.2fms", e * 1000);
      std::snprintf(goal, sizeof goal, "%.2fms", row.goal * 1000);
    } else {
      std::snprintf(ratio, sizeof ratio, "%.2fx", e / t);
      std::snprintf(goal, sizeof goal, "%.2fx", row.goal);
    }
    std::printf("%-18s %11.4f %11.4f %-14s %7s %7s %8.1f%s\n", row.name, e, t, row.reference, ratio,
                goal, double(times[i].peakBytes) / (1 << 20), ok ? "" : "  missed");
    // Starting any process costs what the reference takes; a loaded host shows it.
    if (row.absolute) std::printf("%-18s %.2fms above %s\n", "", (e - t) * 1000, row.reference);
    if (row.batch > 1)
      std::printf("%-18s each round the median of %d runs of each\n", "", row.batch);
  }
  if (!sound) std::printf("the program's output was wrong in the warming round\n");
  return met ? 0 : 1;
}
