// The installation script is read from a disk: any bytes must be read safely.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dos/disk_id.h"
#include "install/script.h"
#include "install/state.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::filesystem::path dir = [] {
    auto p = std::filesystem::temp_directory_path() / "tarn-script-fuzz";
    std::filesystem::create_directories(p);
    return p;
  }();
  {
    FILE* f = std::fopen((dir / "tagfile").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  machine::MachineConfig config;
  config.fixed.push_back({'C', dir.string()});
  config.heap = 8 * 1024;
  machine::Machine m(config);
  machine::SetCurrent(&m);
  m.dos.SetStartDirectory("C:\\");
  ResetProgramState();
  try {
    LoadScript();
  } catch (const machine::ProgramExit&) {
    // Out of memory ends the program through its abort path.
  }
  machine::SetCurrent(nullptr);
  return 0;
}
