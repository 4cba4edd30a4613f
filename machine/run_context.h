#pragma once

#include <memory>
#include <string>

#include "machine/config.h"
#include "machine/media/media_run.h"
#include "machine/report/run_log.h"

namespace machine {

// What one run of the machine uses besides its devices: the run log, and what
// its media share (the clock, host I/O, host buffers and pending host writes).
// The machine builds it before the devices and hands each the parts it uses.
struct RunContext {
  explicit RunContext(const MachineConfig& config);

  // Why the run cannot start (a SOURCE_DATE_EPOCH that is no time); empty
  // when it can. First: the clock below is made from the same look.
  std::string problem;
  RunLog log;
  std::shared_ptr<MediaRun> media;
};

}  // namespace machine
