#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// One step of a key script, taken when the program next waits for a key.
struct KeyAction {
  enum class Kind { kKey, kCtrlBreak, kInsert, kEject, kExpect };
  Kind kind = Kind::kKey;
  int line = 0;
  uint16_t key = 0;  // kKey: the PC key code
  char drive = 0;    // kInsert, kEject: the drive letter, upper case
  std::string text;  // kInsert: the medium, by position or file name; kExpect: the text
};

struct KeyScriptError {
  int line = 0;
  std::string message;
};

// Parses a key script into its actions, in script order. On a bad token sets
// *error to its line and a message, and returns false.
bool ParseKeyScript(std::string_view text, std::vector<KeyAction>* actions, KeyScriptError* error);

}  // namespace machine
