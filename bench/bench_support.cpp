#include "bench/bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/dos.h"
#include "install/state.h"

namespace bench {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::filesystem::path ScratchDir(const std::filesystem::path& base, const char* name) {
  namespace fs = std::filesystem;
  if (!base.empty()) {
    fs::path dir = base / name;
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

void WriteRandomFile(const std::filesystem::path& path, size_t size, std::mt19937_64& rng) {
  std::vector<uint64_t> block((size + 7) / 8);
  for (uint64_t& w : block) w = rng();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(size));
}

void InstallAll(const char* from) {
  ResetCopyBuffer();
  FindData found;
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
