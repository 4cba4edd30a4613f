/*
 * Drives a program in a real terminal by running tmux commands through the shell. The constructor
 * starts a private server and the destructor kills it; in between, the methods send keys and poll
 * the pane. A failed command shows up only as empty output, since its error text is discarded.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testing_support {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  // A single quote can't stand inside single quotes, so the text is closed, an escaped quote added
  // and the text reopened: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TmuxSession::TmuxSession(const TempDir& dir, int cols, int rows, const std::string& command) {
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  // With remain-on-exit the pane outlives its program, so the last screen and the dead flag can
  // still be read.
  dir.Write("tmux.conf", "set -g remain-on-exit on\nset -g status off\n");
  static int sessions = 0;
  // The process id and the counter give each session its own socket name, so tests running side by
  // side don't share a server.
  base_ = "tmux -u -L tarn-session-" + std::to_string(getpid()) + "-" + std::to_string(++sessions) +
          " -f " + ShellQuoted(dir.str() + "/tmux.conf");
  Run("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
      ShellQuoted("exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color " + command));
}

TmuxSession::~TmuxSession() { Run("kill-server"); }

std::string TmuxSession::Run(const std::string& args) const {
  return Output(base_ + " " + args + " 2>/dev/null");
}

std::string TmuxSession::Screen() const { return Run("capture-pane -p -t t"); }

// The keys are left unquoted on purpose, so that the shell splits them into separate key names.
void TmuxSession::Keys(const std::string& keys) const { Run("send-keys -t t " + keys); }

bool TmuxSession::Dead() const { return Run("display-message -p -t t '#{pane_dead}'") == "1\n"; }

std::string TmuxSession::Pid() const {
  std::string pid = Run("display-message -p -t t '#{pane_pid}'");
  return pid.substr(0, pid.find('\n'));
}

bool TmuxSession::WaitFor(const std::string& text, bool dead) const {
  for (int i = 0; i < 200; ++i) {
    if (Screen().find(text) != std::string::npos && (!dead || Dead())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace testing_support
