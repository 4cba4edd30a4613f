#include "machine/frontend/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace machine::terminal_signals {
namespace {

volatile sig_atomic_t breakRequested = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t termination = 0;
volatile sig_atomic_t screenUp = 0;
char resetSequence[256];
size_t resetLength = 0;
termios shellModes;
bool haveShellModes = false;

constexpr int kEnding[] = {SIGTERM, SIGHUP};
constexpr int kFatal[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kOwn[] = {SIGINT,  SIGWINCH, SIGTERM, SIGHUP, SIGQUIT,
                        SIGSEGV, SIGABRT,  SIGBUS,  SIGFPE};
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

// The first asks the run to end; a second, when the run does not, ends it now.
void OnEnding(int sig) {
  if (termination) OnFatal(sig);
  termination = sig;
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
  termination = 0;
  for (size_t i = 0; i < sizeof kOwn / sizeof kOwn[0]; ++i)
    sigaction(kOwn[i], nullptr, &previous[i]);
  Handle(SIGINT, OnInterrupt);
  Handle(SIGWINCH, OnResize);
  for (int sig : kEnding) Handle(sig, OnEnding);
  for (size_t i = 0; i < sizeof kOwn / sizeof kOwn[0]; ++i) {
    int sig = kOwn[i];
    if (std::find(std::begin(kFatal), std::end(kFatal), sig) == std::end(kFatal)) continue;
    // Leave faults to a handler already there (the sanitizers' reports).
    if (sig != SIGQUIT && previous[i].sa_handler != SIG_DFL) continue;
    Handle(sig, OnFatal);
  }
}

void Restore() {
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

int Termination() { return termination; }

}  // namespace machine::terminal_signals
