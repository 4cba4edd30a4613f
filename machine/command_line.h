#pragma once

#include <string>

#include "machine/config.h"

namespace machine {

struct CommandLine {
  MachineConfig config;
  bool help = false;
  std::string error;  // set when the command line is bad: the message to show
};

// Parses the options into a MachineConfig without touching any file.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The --help text.
const char* UsageText();

}  // namespace machine
