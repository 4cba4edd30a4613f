#include "machine/frontend/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "machine/run_signals.h"

namespace machine::terminal_signals {
namespace {

// A handler reaches only static storage; the terminal is the process's.
volatile sig_atomic_t breakRequested = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t screenUp = 0;
char resetSequence[256];
size_t resetLength = 0;
termios shellModes;
bool haveShellModes = false;

constexpr int kFatal[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kOwn[] = {SIGINT, SIGWINCH, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction previous[sizeof kOwn / sizeof kOwn[0]];

// Ctrl-Break: the terminal is in raw mode, so SIGINT comes only from outside.
void OnInterrupt(int) { breakRequested = 1; }
void OnResize(int) { resized = 1; }

void PutTerminalBack() {
  if (screenUp && resetLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, resetSequence, resetLength);
    (void)ignored;
  }
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
}

// Puts the terminal back as the shell had it and dies of the signal.
void OnFatal(int sig) {
  PutTerminalBack();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void Install(const std::string& reset) {
  resetLength = std::min(reset.size(), sizeof resetSequence);
  std::memcpy(resetSequence, reset.data(), resetLength);
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  breakRequested = 0;
  resized = 0;
  for (size_t i = 0; i < sizeof kOwn / sizeof kOwn[0]; ++i)
    sigaction(kOwn[i], nullptr, &previous[i]);
  Handle(SIGINT, OnInterrupt);
  Handle(SIGWINCH, OnResize);
  // A second SIGTERM or SIGHUP ends the process at once, the terminal put back first.
  run_signals::SetLastWords(PutTerminalBack);
  for (size_t i = 0; i < sizeof kOwn / sizeof kOwn[0]; ++i) {
    int sig = kOwn[i];
    if (std::find(std::begin(kFatal), std::end(kFatal), sig) == std::end(kFatal)) continue;
    // Leave faults to a handler already there (the sanitizers' reports).
    if (sig != SIGQUIT && previous[i].sa_handler != SIG_DFL) continue;
    Handle(sig, OnFatal);
  }
}

void Restore() {
  run_signals::SetLastWords(nullptr);
  for (size_t i = 0; i < sizeof kOwn / sizeof kOwn[0]; ++i)
    sigaction(kOwn[i], &previous[i], nullptr);
  screenUp = 0;
}

void SetScreenUp(bool up) { screenUp = up ? 1 : 0; }

bool TakeBreak() {
  if (!breakRequested) return false;
  breakRequested = 0;
  return true;
}

bool BreakPending() { return breakRequested != 0; }

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

int Termination() { return run_signals::Ending(); }

}  // namespace machine::terminal_signals
