// Feeds arbitrary bytes as a printer-driver file to the catalogue reader on a
// machine whose C: holds only that file. An odd first byte puts a valid header
// (its list at offset 183) in front of the rest, so that the model-name list
// is reached without the fuzzer having to find the signature first.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/heap.h"
#include "install/state.h"
#include "machine/machine.h"
#include "printers/catalogue.h"

namespace {

// The medium's host directory, removed when the fuzzer ends.
struct DiskDir {
  DiskDir() {
    char pattern[] = "/tmp/kmx-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path = pattern;
  }
  ~DiskDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const std::string& Dir() {
  static const DiskDir dir;
  return dir.path;
}

std::string Header() {
  std::string h(160, '\0');
  h += std::string("\0\0\0\0KMX.0000\0\0\0", 15);
  h += char(183);
  h += std::string(7, '\0');
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  {
    std::ofstream out(Dir() + "/FUZZ.KMX", std::ios::binary | std::ios::trunc);
    if (data[0] & 1) out << Header();
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  machine::MachineConfig config;
  config.fixed.push_back({'C', Dir()});
  config.heap = 256 * 1024;
  machine::Machine m(config);
  machine::SetCurrent(&m);
  ResetProgramState();
  size_t before = HeapAvailable();
  try {
    BuildPrinterList("C:\\");
  } catch (const machine::ProgramExit&) {
    // Out of memory ends the installation; nothing more to check.
    machine::SetCurrent(nullptr);
    return 0;
  }
  for (PrinterModel* p = printerModels; p; p = p->next)
    if (std::strlen(p->modelName) > 39 || p->driverFile != driverFiles) __builtin_trap();
  FreePrinterList();
  if (HeapAvailable() != before) __builtin_trap();
  machine::SetCurrent(nullptr);
  return 0;
}
