#include <cstdio>
#include <string>

#include "install/main_sequence.h"
#include "machine/command_line.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "machine/report/run_report.h"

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
    return machine::kExitBadSetup;
  }
  std::string reportError;
  if (!machine::CheckReportPath(cl.config.reportFile, &reportError)) {
    std::fprintf(stderr, "tarninst: %s\n", reportError.c_str());
    return machine::kExitBadSetup;
  }
  return machine::Run(cl.config, InstallerMain);
}
