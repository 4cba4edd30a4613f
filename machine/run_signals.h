#pragma once

namespace machine::run_signals {

// The signals that end a run in every mode: SIGTERM and SIGHUP, and SIGINT
// unless an interactive terminal takes it as Ctrl-Break. The first asks the
// run to end at its next chance (the program stopped, what DOS wrote settled,
// the final screen and the report written, status 128+N); a second, while
// the run finishes, ends the process at once.
//
// Signals are the process's, and a handler reaches only static storage: this
// file keeps the one flag they set, the only state of the machine outside a
// run besides the bridge to the current machine.

// Installs the handlers; interruptEnds makes SIGINT one of them.
void Install(bool interruptEnds);
void Restore();
// The signal that asks the run to end, or 0.
int Ending();
// The name of an ending signal, for messages: "SIGTERM".
const char* Name(int sig);
// Runs, async-signal-safe, before a second signal ends the process: the
// terminal's reset. Null for none.
void SetLastWords(void (*lastWords)());

}  // namespace machine::run_signals
