#include "machine/frontend/live_screen.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "machine/host_io.h"
#include "machine/run_signals.h"

namespace machine {
namespace {

constexpr auto kDrawInterval = std::chrono::milliseconds(50);
constexpr char kEnter[] = "\033[?1049h\033[?25l\033[0m\033[2J";
constexpr char kLeave[] = "\033[0m\033[?25h\033[?1049l";
// SIGTERM, SIGHUP and SIGINT end the run as they end every run
// (run_signals.h); a second one, or SIGQUIT, puts the terminal back and dies.
constexpr int kSignals[] = {SIGQUIT};

// A handler reaches only static storage; the terminal is the process's.
termios savedModes;
volatile sig_atomic_t haveSavedModes = 0;
volatile sig_atomic_t drawing = 0;
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

// What the terminal takes is shown; a terminal gone away loses nothing of the run.
void Show(const char* bytes, size_t n) {
  int err = 0;
  HostIo::Plain().Write(STDOUT_FILENO, bytes, n, &err);
}

void Restore() {
  Show(kLeave, sizeof kLeave - 1);
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

void RestoreIfDrawing() {
  if (drawing) Restore();
  drawing = 0;
}

// The terminal back as the shell had it, then the signal's own ending.
void OnSignal(int sig) {
  RestoreIfDrawing();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

bool LiveScreen::Start(bool colour, StatusLineMode statusLine, std::string* error) {
  if (!isatty(STDOUT_FILENO)) {
    *error = "--show needs a terminal on standard output";
    return false;
  }
  screen_ = AnsiScreenUpdater(colour);
  statusLine_ = statusLine;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedModes) == 0) {
    haveSavedModes = 1;
    // Keys typed meanwhile are not the script's; keep them off the screen.
    termios quiet = savedModes;
    quiet.c_lflag &= ~tcflag_t(ECHO | ICANON);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(kSignals[i], &sa, &previous[i]);
  }
  drawing = 1;
  run_signals::SetLastWords(RestoreIfDrawing);
  active_ = true;
  Show(kEnter, sizeof kEnter - 1);
  return true;
}

void LiveScreen::Draw(const Video& video, const std::string& status) {
  if (!active_) return;
  // A terminal of 25 rows shows the PC's 25; the status line would cover the last.
  struct winsize size {};
  bool statusRow =
      statusLine_ != StatusLineMode::kOff &&
      (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row >= AnsiScreenUpdater::kRows);
  std::string bytes = screen_.Update(video, statusRow ? &status : nullptr);
  Show(bytes.data(), bytes.size());
  lastDraw_ = std::chrono::steady_clock::now();
}

bool LiveScreen::Due() const {
  return active_ && std::chrono::steady_clock::now() - lastDraw_ >= kDrawInterval;
}

void LiveScreen::Stop() {
  if (!active_) return;
  active_ = false;
  drawing = 0;
  run_signals::SetLastWords(nullptr);
  Restore();
  haveSavedModes = 0;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    sigaction(kSignals[i], &previous[i], nullptr);
}

}  // namespace machine
