#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/tmux_session.h"

namespace e2e {

// Three screens: the welcome, the destination prompt and the one after it;
// then the script runs out.
inline constexpr const char* kThreeScreens =
    "Enter\nexpect \"Enter the destination drive\" Enter\n";

// Runs of the program on the demo's program disk with a hard disk C:.
class DemoScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tool = BuiltTool("tarn_demo");
    if (tool.empty()) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
    int status = 0;
    RunCommand({tool, disks_}, &status);
    ASSERT_EQ(status, 0);
  }
  std::vector<std::string> Machine() {
    return {"-A", disks_ + "/program,label=PROGRAM", "-C", work_.Sub("c")};
  }
  // Runs the program with args and the key script; the exit status, its
  // messages in *messages.
  int Run(std::vector<std::string> args, const std::string& keys, std::string* messages = nullptr) {
    work_.Write("keys.txt", keys);
    std::string command = testing_support::ShellQuoted(TARN_BINARY);
    for (const std::string& a : Machine()) command += " " + testing_support::ShellQuoted(a);
    for (const std::string& a : args) command += " " + testing_support::ShellQuoted(a);
    command += " --keys " + testing_support::ShellQuoted(work_.str() + "/keys.txt") + " 2>&1";
    int status = 0;
    std::string out = RunCommand({"sh", "-c", command}, &status);
    if (messages) *messages = out;
    return status;
  }
  testing_support::TempDir work_;
  std::string disks_ = work_.str() + "/demo";
};

}  // namespace e2e
