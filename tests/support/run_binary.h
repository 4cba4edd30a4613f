#pragma once

#include <string>
#include <vector>

#include "support/test_data.h"
#include "support/test_machine.h"

namespace testing_support {

// One unattended run of the real program: a key script, the final screen and
// the exit status.
struct BinaryRun {
  int status = -1;
  std::string screen;  // the --screen file
  std::string stderrText;
};

// Runs tarninst with args, the key script text (written to a file in work), and
// --screen into work. Extra args come before the generated ones.
BinaryRun RunBinary(const TempDir& work, const std::vector<std::string>& args,
                    const std::string& keyScript, bool attrs = false);

}  // namespace testing_support
