#pragma once

#include <functional>
#include <string>

#include "machine/config.h"

namespace machine {

struct CommandLine {
  MachineConfig config;
  bool help = false;
  bool version = false;
  std::string error;  // set when the command line is bad: the message to show
};

// Looks up an environment variable; nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;

// Parses the options (and the environment variables the machine reads) into a
// MachineConfig without touching any file. An empty env reads the process's.
CommandLine ParseCommandLine(int argc, const char* const* argv, const Environment& env = {});

// The --help text, made from the option table.
const char* UsageText();

}  // namespace machine
