#pragma once

#include <string>

#include "support/test_machine.h"

namespace testing_support {

bool HaveTmux();
// A text quoted for the shell.
std::string ShellQuoted(const std::string& s);

// One tmux server of its own with one pane of cols x rows running a command
// in a UTF-8 locale with TERM=tmux-256color.
class TmuxSession {
 public:
  TmuxSession(const TempDir& dir, int cols, int rows, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Run(const std::string& args) const;
  std::string Screen() const;
  // tmux key names, separated by blanks ("F12 Down Enter", "C-F4").
  void Keys(const std::string& keys) const;
  // Waits (up to 10 s) until the pane shows text and, with dead, its program has ended.
  bool WaitFor(const std::string& text, bool dead = false) const;
  bool Dead() const;
  std::string Pid() const;

 private:
  std::string base_;
};

}  // namespace testing_support
