// Formats with any bytes and too few or mismatched arguments stay inside video memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "tui/printf.h"
#include "tui/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for all inputs; the machine must be current before ScrInit runs.
  static machine::Machine* m = [] {
    auto* machine = new machine::Machine(machine::MachineConfig{});
    machine::SetCurrent(machine);
    ScrInit();
    return machine;
  }();
  (void)m;
  std::string format(reinterpret_cast<const char*>(data), size);
  // Varies the start within 80 by 25 cells: 100 bytes start at column 20, row 0.
  SetOutputPos(int(size % 80), int(size % 25));
  const ScrArg args[] = {ScrArg(7),  ScrArg(70), ScrArg(24), ScrArg("text"), ScrArg(255),
                         ScrArg(-3), ScrArg(""), ScrArg(80), ScrArg(2)};
  // Passing c_str() ends the format at its first zero byte.
  ScrPrintfArgs(format.c_str(), args, sizeof args / sizeof args[0]);
  return 0;
}
