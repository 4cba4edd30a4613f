#pragma once

#include <string>

namespace machine {

// The signals of an interactive run. SIGINT is Ctrl-Break; SIGTERM and SIGHUP
// ask the run to end as in every run (run_signals.h; a second one puts the
// terminal back before it ends the process); SIGWINCH says the size changed.
// Faults and SIGQUIT put the terminal back and die.
namespace terminal_signals {

// Installs the handlers; reset is what puts the terminal back as the shell had it.
void Install(const std::string& reset);
void Restore();
// While the PC screen is up, a fatal signal writes the reset first.
void SetScreenUp(bool up);

bool TakeBreak();
bool BreakPending();
bool TakeResize();
// The signal that asks the run to end, or 0.
int Termination();

}  // namespace terminal_signals
}  // namespace machine
