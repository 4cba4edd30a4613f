#pragma once

#include <map>
#include <string>

#include "machine/config.h"
#include "machine/report/hash_before.h"

namespace machine {

class RunLog;

// The JSON report of a run (--report). Made before the run, so that it can
// hash the image files as they were; written once the machine has gone.
class RunReport {
 public:
  explicit RunReport(const MachineConfig& config);
  // Writes the report of a run that ended with status, as its log tells it,
  // when one is asked for; false with a message on standard error when it
  // cannot be written.
  [[nodiscard]] bool Write(const RunLog& log, int status) const;
  // The report as text.
  std::string Text(const RunLog& log, int status) const;

 private:
  MachineConfig config_;
  std::map<std::string, HashBefore> before_;  // image path to its hash at start
};

// The outcome the report gives a run: the exit status and what the run told
// the log (a completion and a Ctrl-C both end with 0).
std::string OutcomeOf(int status, const RunLog& log);

}  // namespace machine
