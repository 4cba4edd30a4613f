/*
 * Lets overlapping runs share one set of signal handlers: the first signal is only recorded for
 * Ending to report, and a second takes the default action. Each Install needs its Restore, since
 * the count of runs decides when the previous handlers return.
 */
#include "machine/run_signals.h"

#include <csignal>
#include <mutex>

namespace machine::run_signals {
namespace {

volatile sig_atomic_t ending = 0;
void (*volatile lastWordsFn)() = nullptr;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// Runs of the machine on several threads share the handlers: the first
// installs them, the last puts back what was there.
std::mutex installMutex;
int runs = 0;
struct sigaction previous[3];
bool installed[3] = {false, false, false};

void OnEnding(int sig) {
  if (ending) {
    if (void (*words)() = lastWordsFn) words();
    // The signal is blocked inside its own handler, so the raised one is delivered on return.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  ending = sig;
}

}  // namespace

void Install(bool interruptEnds) {
  std::lock_guard<std::mutex> lock(installMutex);
  ++runs;
  for (int i = 0; i < 3; ++i) {
    if (kSignals[i] == SIGINT && !interruptEnds) continue;
    struct sigaction sa {};
    sa.sa_handler = OnEnding;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Only the first installation saves the old action; a nested one would save OnEnding itself as
    // the handler to restore.
    if (sigaction(kSignals[i], &sa, installed[i] ? nullptr : &previous[i]) == 0)
      installed[i] = true;
  }
}

void Restore() {
  std::lock_guard<std::mutex> lock(installMutex);
  if (runs > 0 && --runs > 0) return;
  for (int i = 0; i < 3; ++i) {
    if (!installed[i]) continue;
    sigaction(kSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
  ending = 0;
}

int Ending() { return ending; }

const char* Name(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
  }
  return "a signal";
}

void SetLastWords(void (*lastWords)()) { lastWordsFn = lastWords; }

}  // namespace machine::run_signals
