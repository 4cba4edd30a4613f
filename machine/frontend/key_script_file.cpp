/*
 * Gets key script text from a file, from standard input when the path is "-", or from the copy
 * held in the config. A path is checked for kind and size before it is opened, and for kind again
 * afterwards, while ReadAll applies the limit to the bytes that arrive. Once LoadKeyScript has
 * stored the text, KeyScriptText answers from memory.
 */
#include "machine/frontend/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "machine/host_io.h"
#include "machine/text.h"

namespace machine {
namespace {

std::string TooLarge(const std::string& path) {
  return "the key script " + KeyScriptName(path) + " is larger than 16 MB";
}

// Why a file of this kind cannot be read as a key script; empty when it can.
std::string KindProblem(const std::string& path, const struct stat& st) {
  if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return "";
  const std::string what = "the key script " + path + " is ";
  if (S_ISDIR(st.st_mode)) return what + "a directory, not a file";
  return what + "not a file, a pipe or a character device";
}

// Reads fd to its end, failing past the limit.
bool ReadAll(int fd, const std::string& path, std::string* text, std::string* error) {
  text->clear();
  char buffer[65536];
  for (;;) {
    int err = 0;
    size_t n = HostIo::Plain().Read(fd, buffer, sizeof buffer, &err);
    if (err != 0) {
      *error = "cannot read the key script " + KeyScriptName(path) + ": " + std::strerror(err);
      return false;
    }
    // No bytes and no error is the end of the input.
    if (n == 0) return true;
    // Tested before appending, so text never grows past the limit; input of exactly the limit
    // passes.
    if (text->size() + n > kMaxKeyScriptBytes) {
      *error = TooLarge(path);
      return false;
    }
    text->append(buffer, n);
  }
}

}  // namespace

std::string KeyScriptName(const std::string& path) {
  return path == "-" ? "(standard input)" : path;
}

bool CheckKeyScriptFile(const std::string& path, std::string* error) {
  if (path == "-") return true;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = "cannot read the key script " + path + ": " + std::strerror(errno);
    return false;
  }
  *error = KindProblem(path, st);
  // Only a regular file has a meaningful size here; pipes and devices meet the limit in ReadAll.
  if (error->empty() && S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxKeyScriptBytes)
    *error = TooLarge(path);
  return error->empty();
}

bool ReadKeyScriptFile(const std::string& path, std::string* text, std::string* error) {
  if (path == "-") return ReadAll(STDIN_FILENO, path, text, error);
  if (!CheckKeyScriptFile(path, error)) return false;
  // O_NOCTTY keeps a terminal device given as the script from becoming the controlling terminal.
  int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) {
    *error = "cannot read the key script " + path + ": " + std::strerror(errno);
    return false;
  }
  // What was opened is checked again: the path may name another file by now.
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  *error = ok ? KindProblem(path, st) : std::string("cannot read the key script ") + path;
  // Failures fall through to the close below instead of returning early, so the descriptor is not
  // leaked.
  ok = ok && error->empty() && ReadAll(fd, path, text, error);
  ::close(fd);
  return ok;
}

bool LoadKeyScript(MachineConfig* config, std::string* error) {
  // Text already loaded is kept, which matters for standard input: a pipe cannot be read twice.
  if (config->keysFile.empty() || config->keysText) return true;
  std::string text;
  if (!ReadKeyScriptFile(config->keysFile, &text, error)) return false;
  config->keysText = std::make_shared<const std::string>(std::move(text));
  return true;
}

bool KeyScriptText(const MachineConfig& config, std::string* text, std::string* error) {
  // Without a stored copy the file is read on each call, as config is const and cannot keep the
  // text.
  if (!config.keysText) return ReadKeyScriptFile(config.keysFile, text, error);
  *text = *config.keysText;
  return true;
}

}  // namespace machine
