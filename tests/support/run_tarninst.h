#pragma once

#include <string>
#include <vector>

#include "support/test_machine.h"

namespace testing_support {

// One run of the real program with exactly the given arguments.
struct PlainRun {
  int status = -1;  // the exit status; -2 when the run had to be killed
  std::string out;
  std::string err;
};

// Runs tarninst in work with args, standard input from stdinPath; kills it after
// timeoutSeconds, so that a program that blocks fails the test instead of hanging it.
PlainRun RunTarninst(const TempDir& work, const std::vector<std::string>& args,
                     const std::string& stdinPath = "/dev/null", int timeoutSeconds = 20);

}  // namespace testing_support
