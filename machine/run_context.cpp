/*
 * Builds a run's log and shared media from its configuration; a clock that cannot be set leaves
 * its reason in problem and a default clock.
 */
#include "machine/run_context.h"

#include <cstdlib>

namespace machine {
namespace {

MachineClock ClockFor(const MachineConfig& config, std::string* problem) {
  MachineClock clock;
  if (!clock.SetFor(config.clock, std::getenv("SOURCE_DATE_EPOCH"), problem)) return {};
  return clock;
}

}  // namespace

RunContext::RunContext(const MachineConfig& config)
    : log(config.floppies, !config.reportFile.empty()),
      media(std::make_shared<MediaRun>(ClockFor(config, &problem))) {}

}  // namespace machine
