#pragma once

#include <span>
#include <string_view>

namespace machine {

// The exit statuses of a run. The installer's own (0 to 5) are its error
// classes; the machine adds the rest.
enum ExitStatus : int {
  kExitComplete = 0,
  kExitCriticalAbort = 1,
  kExitBadSetup = 64,
  kExitExpectFailed = 65,
  kExitInternal = 70,
  kExitOutputFailed = 74,
  kExitKeysExhausted = 75,
  kExitSignalBase = 128,
};

// One row of the table --help and the report are made from: statuses first
// to last, the outcome the report gives them, and what --help says.
struct ExitStatusRow {
  int first;
  int last;
  std::string_view outcome;
  std::string_view numbers;  // as --help gives them: "2-5"
  std::string_view help;
};

std::span<const ExitStatusRow> ExitStatusTable();

// The report's outcome of a run that ended with status; aborted tells a
// Ctrl-C, which ends with 0 as a completion does, from a completion.
std::string_view OutcomeOfStatus(int status, bool aborted);

// The --help paragraph of the exit statuses, wrapped at 76 columns.
std::string_view ExitStatusHelp();

}  // namespace machine
