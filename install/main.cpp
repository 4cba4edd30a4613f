#include <cstdio>
#include <new>
#include <string>

#include "install/main_sequence.h"
#include "machine/command_line.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "machine/output_paths.h"

namespace {

int Main(int argc, char** argv) {
  machine::CommandLine cl = machine::ParseCommandLine(argc, argv);
  if (cl.help) {
    std::fputs(machine::UsageText(), stdout);
    return 0;
  }
  if (cl.version) {
    std::fputs("tarninst " TARN_VERSION "\n", stdout);
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "tarninst: %s\nTry 'tarninst --help' for more information.\n",
                 cl.error.c_str());
    return machine::kExitBadSetup;
  }
  // Outputs that would overwrite an input or each other are refused before
  // anything is read or made, and so is the report itself then.
  machine::HeldFifos fifos;
  std::string error;
  if (!machine::CheckOutputPaths(cl.config, &fifos, &error)) {
    std::fprintf(stderr, "tarninst: %s\n", error.c_str());
    return machine::kExitBadSetup;
  }
  return machine::Run(cl.config, InstallerMain);
}

}  // namespace

// The host's memory may run out anywhere, even before a run has its report.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tarninst: internal error: out of host memory\n", stderr);
    return machine::kExitInternal;
  }
}
