#pragma once

#include <cstddef>
#include <string>

#include "machine/config.h"

namespace machine {

// A key script larger than this is refused: no script needs so many keys.
inline constexpr size_t kMaxKeyScriptBytes = 16 * 1024 * 1024;

// What messages call the key script of --keys PATH ("-" is standard input).
std::string KeyScriptName(const std::string& path);

// Refuses at once, without opening it, a key script that cannot be read to its
// end: a directory, a block device or socket, a regular file that is too large.
// A regular file, a pipe or FIFO, a character device and "-" pass.
bool CheckKeyScriptFile(const std::string& path, std::string* error);

// Reads the key script of --keys PATH, checked as above, to its end: at most
// kMaxKeyScriptBytes. A FIFO waits for its writer, as any reader of one does.
bool ReadKeyScriptFile(const std::string& path, std::string* text, std::string* error);

// Reads config->keysFile into config->keysText before the run, so that a
// script that cannot be read, or a pipe that holds too much, is refused
// before any medium is made. Nothing to do without --keys.
bool LoadKeyScript(MachineConfig* config, std::string* error);

// The key script of the run: the text LoadKeyScript read, else the file read now.
bool KeyScriptText(const MachineConfig& config, std::string* text, std::string* error);

}  // namespace machine
