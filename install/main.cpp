#include <cstdio>

#include "install/main_sequence.h"
#include "machine/command_line.h"
#include "machine/machine.h"

int main(int argc, char** argv) {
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
    return 64;
  }
  return machine::Run(cl.config, InstallerMain);
}
