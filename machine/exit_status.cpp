/*
 * Derives both the outcome names and the help paragraph from one table, so a row added to kRows
 * reaches both. OutcomeOfStatus takes the first row whose range holds the status. ExitStatusHelp
 * joins the rows' numbers and help texts in table order and keeps the result.
 */
#include "machine/exit_status.h"

#include <string>

namespace machine {
namespace {

constexpr ExitStatusRow kRows[] = {
    {kExitComplete, kExitComplete, "complete", "0", "complete (or Ctrl-C)"},
    {kExitCriticalAbort, kExitCriticalAbort, "critical-abort", "1",
     "Abort in the critical-error box"},
    {2, 5, "installer-abort", "2-5", "the installer's abort classes"},
    {kExitBadSetup, kExitBadSetup, "bad-setup", "64", "bad command line or medium"},
    {kExitExpectFailed, kExitExpectFailed, "expect-failed", "65", "a failed expect"},
    {kExitInternal, kExitInternal, "internal-error", "70", "internal error"},
    {kExitOutputFailed, kExitOutputFailed, "output-failed", "74",
     "an output file could not be written"},
    {kExitKeysExhausted, kExitKeysExhausted, "keys-exhausted", "75", "key script ran out"},
    {kExitSignalBase + 1, kExitSignalBase + 64, "terminated", "128+N",
     "ended by signal N (SIGHUP 129, SIGINT 130, SIGTERM 143)"},
};

std::string MakeHelp() {
  std::string text;
  size_t column = 0;
  auto put = [&](const std::string& word) {
    // The 1 is the blank before the word: at column 70 a word of 5 still fits, as 70 + 1 + 5 = 76,
    // and one of 6 starts a new line.
    if (column > 0 && column + 1 + word.size() > 76) {
      text += '\n';
      column = 0;
    } else if (column > 0) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  };
  put("Exit status:");
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const ExitStatusRow& r = kRows[i];
    std::string item = std::string(r.numbers) + " " + std::string(r.help);
    item += i + 1 < std::size(kRows) ? "," : ".";
    // Items break between words, never inside a number and its text's first word.
    size_t from = 0;
    while (from < item.size()) {
      size_t space = item.find(' ', from);
      // The first piece runs to the second blank: "64 bad command line" gives "64 bad", then
      // "command", then "line".
      if (from == 0 && space != std::string::npos) space = item.find(' ', space + 1);
      if (space == std::string::npos) space = item.size();
      put(item.substr(from, space - from));
      from = space + 1;
    }
  }
  return text;
}

}  // namespace

std::span<const ExitStatusRow> ExitStatusTable() { return kRows; }

std::string_view OutcomeOfStatus(int status, bool aborted) {
  if (status == kExitComplete && aborted) return "user-abort";
  for (const ExitStatusRow& r : kRows)
    if (status >= r.first && status <= r.last) return r.outcome;
  // Statuses in no row, such as 6 or 66, end here.
  return "installer-abort";
}

std::string_view ExitStatusHelp() {
  // Static because the returned view points into this string.
  static const std::string help = MakeHelp();
  return help;
}

}  // namespace machine
