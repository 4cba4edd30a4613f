// Times the machine extracting every file of a full 1.44M floppy image to a
// fixed drive, and writing the same files onto a `new` 1.44M image, each with
// the copy engine's loop for a "\*.*" line, against mtools doing the same in
// the same run, and prints each median as a ratio to mtools'. A third line
// times the whole demo installation onto a new 32M hard-disk image against
// mformat and mcopy putting the installed files into an image of that layout.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/demo_image_run.h"
#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/state.h"
#include "machine/machine.h"
#include "support/program_rig.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kClusterBytes = 512;
constexpr uint32_t kDataClusters = 2847;  // a 1.44M disk's
constexpr int kFiles = 40;

// Nothing in a copy run waits for a key; a wait would mean a prompt.
class QuietPresenter : public machine::Presenter {
 public:
  void WaitForKey() override { machine::Terminate(75); }
  void Finish(int) override {}
};

struct Paths {
  fs::path source;    // the files, on the host
  fs::path image;     // the full image mtools built from them
  fs::path outDir;    // extraction target, emptied before each run
  fs::path outImage;  // written image, removed before each run
};

std::vector<fs::path> SourceFiles(const Paths& p) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(p.source)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

double Spawn(const std::vector<std::string>& args) {
  return bench::SpawnExpecting(args, 0).seconds;
}

double MtoolsWrite(const Paths& p, const fs::path& image) {
  double t = Spawn({"mformat", "-i", image.string(), "-C", "-f", "1440", "::"});
  std::vector<std::string> args = {"mcopy", "-m", "-i", image.string()};
  for (const fs::path& f : SourceFiles(p)) args.push_back(f.string());
  args.push_back("::");
  return t + Spawn(args);
}

double MtoolsExtract(const fs::path& image, const fs::path& dir) {
  fs::create_directories(dir);
  return Spawn({"mcopy", "-s", "-m", "-i", image.string(), "::*", dir.string()});
}

// The script interpreter's loop for a "\*.*" line: every match staged whole,
// the buffer written whenever it fills, and once more at the end.

// One run of the copy engine from one drive to another, timed from building
// the machine (which opens, or creates, the image) to its end.
double RunMachine(const machine::MachineConfig& config, const char* from, const char* to) {
  auto start = Clock::now();
  {
    testing_support::ProgramRig rig(config);
    rig.m().Attach(std::make_unique<QuietPresenter>());
    rig.StartIn(from);
    rig.StartScreen();
    rig.Destination(to);
    // The floppy's class as its first new disk would give it.
    if (destIsFloppy) {
      destClassKnown = 1;
      destClass = 1;
    }
    try {
      bench::InstallAll(from);
    } catch (const machine::ProgramExit& e) {
      std::fprintf(stderr, "fat_bench: the copy engine ended with status %d\n", e.status);
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double MachineExtract(const fs::path& image, const fs::path& dir) {
  fs::create_directories(dir);
  machine::MachineConfig config;
  machine::MediumArg mediumArg;
  mediumArg.path = image.string();
  config.boxA.push_back(mediumArg);
  config.fixed.push_back({'C', dir.string()});
  return RunMachine(config, "A:\\", "C:\\");
}

double MachineWrite(const Paths& p, const fs::path& image) {
  machine::MachineConfig config;
  machine::MediumArg mediumArg;
  mediumArg.path = image.string();
  mediumArg.create = true;
  config.boxA.push_back(mediumArg);
  config.fixed.push_back({'D', p.source.string()});
  return RunMachine(config, "D:\\", "A:\\");
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fast wrong copy is no result: every file must come out with its bytes.
void CheckTree(const Paths& p, const fs::path& dir, const char* what) {
  size_t found = size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  std::vector<fs::path> files = SourceFiles(p);
  bool ok = found == files.size();
  for (const fs::path& f : files)
    ok = ok && fs::exists(dir / f.filename()) && Contents(dir / f.filename()) == Contents(f);
  if (!ok) {
    std::fprintf(stderr, "fat_bench: %s did not give back every file whole\n", what);
    std::exit(1);
  }
}

// The image the machine wrote must pass fsck and give the same files back.
void CheckImage(const Paths& p, const fs::path& image, const fs::path& scratch) {
  Spawn({"fsck.fat", "-n", image.string()});
  fs::remove_all(scratch);
  MtoolsExtract(image, scratch);
  CheckTree(p, scratch, "the image the machine wrote");
  fs::remove_all(scratch);
}

void Usage() {
  std::fprintf(stderr,
               "usage: fat_bench [--rounds N] [--dir DIR]\n"
               "  Builds the files and a full 1.44M image under DIR (default: a new\n"
               "  directory in $TMPDIR or /tmp), warm, and removes them afterwards.\n"
               "  Needs mformat, mcopy and fsck.fat on the PATH.\n");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  fs::path base;
  if (!bench::ParseRoundsAndDir(argc, argv, &rounds, &base)) {
    Usage();
    return 64;
  }
  base = bench::ScratchDir(base, "fat-bench");
  if (base.empty()) return 1;

  Paths p{base / "files", base / "full.img", base / "out", base / "new.img"};
  std::mt19937_64 rng(1);
  fs::create_directories(p.source);
  size_t bytes = 0;
  int n = 0;
  for (size_t size :
       bench::FillingSizes(rng, kFiles, kDataClusters, kClusterBytes, 1024, 200 * 1024)) {
    char name[32];
    std::snprintf(name, sizeof name, "F%03d.DAT", n++);
    bench::WriteRandomFile(p.source / name, size, rng);
    bytes += size;
  }
  MtoolsWrite(p, p.image);
  std::printf("%d files, %zu bytes, on a 1.44M image of %u data clusters\n", kFiles, bytes,
              kDataClusters);

  const fs::path mtoolsDir = base / "out-mtools", mtoolsImage = base / "mtools.img",
                 scratch = base / "check";
  auto fresh = [&] {
    fs::remove_all(p.outDir);
    fs::remove_all(mtoolsDir);
    fs::remove(p.outImage);
    fs::remove(mtoolsImage);
    sync();
  };
  bench::DemoImageRun demo(Spawn);
  bool withDemo = demo.Prepare(base / "demo-run");
  std::vector<double> exM, exT, wrM, wrT, hdM, hdT;
  // Round 0 warms the page cache and checks the machine's results; it is not counted.
  for (int r = 0; r <= rounds; ++r) {
    double em, et, wm, wt;
    // Alternate which goes first so neither always meets the other's dirty pages.
    if (r % 2 == 0) {
      fresh();
      em = MachineExtract(p.image, p.outDir);
      et = MtoolsExtract(p.image, mtoolsDir);
      wm = MachineWrite(p, p.outImage);
      wt = MtoolsWrite(p, mtoolsImage);
    } else {
      fresh();
      et = MtoolsExtract(p.image, mtoolsDir);
      em = MachineExtract(p.image, p.outDir);
      wt = MtoolsWrite(p, mtoolsImage);
      wm = MachineWrite(p, p.outImage);
    }
    double hm = 0, ht = 0;
    if (withDemo) {
      hm = r % 2 == 0 ? demo.Machine() : 0;
      ht = demo.Mtools();
      if (r % 2 == 1) hm = demo.Machine();
    }
    if (r == 0) {
      CheckTree(p, p.outDir, "extracting through the machine");
      CheckImage(p, p.outImage, scratch);
      if (withDemo && !demo.Check()) return 1;
      continue;
    }
    hdM.push_back(hm);
    hdT.push_back(ht);
    exM.push_back(em);
    exT.push_back(et);
    wrM.push_back(wm);
    wrT.push_back(wt);
    std::printf(
        "  round %d  extract: machine %7.4f s  mcopy %7.4f s   write: machine %7.4f s"
        "  mformat+mcopy %7.4f s\n",
        r, em, et, wm, wt);
  }
  fresh();

  std::printf("\n%-8s %10s %10s %7s\n", "medians", "machine s", "mtools s", "ratio");
  std::printf("%-8s %10.4f %10.4f %6.2fx\n", "extract", bench::Median(exM), bench::Median(exT),
              bench::Median(exM) / bench::Median(exT));
  std::printf("%-8s %10.4f %10.4f %6.2fx\n", "write", bench::Median(wrM), bench::Median(wrT),
              bench::Median(wrM) / bench::Median(wrT));
  if (withDemo)
    std::printf("%-8s %10.4f %10.4f %6.2fx   (demo onto a new 32M hard-disk image)\n", "hd-demo",
                bench::Median(hdM), bench::Median(hdT), bench::Median(hdM) / bench::Median(hdT));
  fs::remove_all(base);
  return 0;
}
