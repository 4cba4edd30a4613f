#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Runs a program quietly and returns its time; exits on failure.
using SpawnFn = double (*)(const std::vector<std::string>& args);

// The demo installation onto a new 32M hard-disk image by the whole program,
// against mformat and mcopy writing the installed files into an image of the
// same layout (one partition from sector 63, the same FAT and clusters).
class DemoImageRun {
 public:
  explicit DemoImageRun(SpawnFn spawn) : spawn_(spawn) {}

  // Finds tarninst and tarn_demo beside the benchmark, writes the demo disks
  // and installs them once onto a directory for mcopy's files. False (with a
  // note) when the programs are missing.
  bool Prepare(const std::filesystem::path& dir);
  double Machine();
  double Mtools();
  // Both images hold a clean partition of the same layout.
  bool Check();

 private:
  SpawnFn spawn_;
  std::filesystem::path dir_, tarninst_, keys_;
  std::vector<std::string> sources_;
};

}  // namespace bench
