#pragma once

#include <cstddef>
#include <string>

namespace machine {

// A key script larger than this is refused: no script needs so many keys.
inline constexpr size_t kMaxKeyScriptBytes = 16 * 1024 * 1024;

// What messages call the key script of --keys PATH ("-" is standard input).
std::string KeyScriptName(const std::string& path);

// Refuses at once, without opening it, a key script that is not a regular file
// (a directory, FIFO or device) or is too large. "-" passes.
bool CheckKeyScriptFile(const std::string& path, std::string* error);

// Reads the key script of --keys PATH: a regular file checked as above, or
// standard input for "-", at most kMaxKeyScriptBytes either way.
bool ReadKeyScriptFile(const std::string& path, std::string* text, std::string* error);

}  // namespace machine
