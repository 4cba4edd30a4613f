#pragma once

#include <span>
#include <string>
#include <string_view>

#include "machine/command_line.h"

namespace machine {

// What an option's handler works on while the command line is parsed.
struct OptionParse {
  CommandLine& cl;
  std::string_view option;  // the option as given, without "=value": "--keys", "-D"
  bool floppiesGiven = false;
  bool modeGiven = false;
  bool stop = false;  // --help and --version end the parse

  // Records the message of a bad command line; returns false for the handler to return.
  bool Fail(std::string message) {
    cl.error = std::move(message);
    return false;
  }
};

// Applies an option; value is empty for a switch or a missing argument.
using OptionHandler = bool (*)(OptionParse& p, std::string_view value);

// One row of the option table. A row without a name is a paragraph of --help.
struct Option {
  const char* name = nullptr;      // "--keys"; "-C" with lastLetter 'Z' stands for -C ... -Z
  const char* argument = nullptr;  // "FILE"; nullptr for a switch
  const char* help = "";           // the --help text; '\n' continues it on the next line
  OptionHandler handler = nullptr;
  const char* alias = nullptr;  // a second name: "-h"
  char lastLetter = 0;
  bool exitStatuses = false;  // the paragraph of exit statuses stands here
};

// Every option in --help order, with the paragraphs between them.
std::span<const Option> OptionTable();

}  // namespace machine
