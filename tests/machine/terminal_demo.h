#pragma once

#include <unistd.h>

#include <string>

namespace machine {

// The command that runs the demo program of terminal_tmux_test.cpp (a test
// of this binary) inside tmux, with env's assignments before it.
inline std::string DemoCommand(const std::string& env = "") {
  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
  return "TARN_TERMINAL_DEMO=1 " + env + (env.empty() ? "" : " ") + exe +
         " --gtest_filter=TerminalDemo.Program";
}

}  // namespace machine
