#include "machine/output_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace machine {
namespace {

// path made absolute against the working directory, as it is spelt.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string cwd(256, '\0');
  while (!::getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return {};
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + path;
}

// The path up to the end of its second-last element; a root is its own
// parent, and a trailing slash ends an empty last element.
std::string Parent(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path;
  if (end + 1 < path.size()) return path.substr(0, end + 1);
  size_t cut = path.find_last_of('/', end);
  if (cut == std::string::npos) return {};
  size_t keep = path.find_last_not_of('/', cut);
  return keep == std::string::npos ? path.substr(0, 1) : path.substr(0, keep + 1);
}

}  // namespace

std::vector<std::string> MissingDirs(const std::string& path) {
  std::vector<std::string> missing;
  for (std::string p = Absolute(path); !p.empty(); p = Parent(p)) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) break;
    int err = errno;
    missing.push_back(p);
    // A directory that cannot be looked at ends the walk.
    if ((err != ENOENT && err != ENOTDIR) || p == Parent(p)) break;
  }
  return missing;
}

void RemoveDirs(const std::vector<std::string>& dirs) {
  for (const std::string& d : dirs) std::remove(d.c_str());
}

bool MakeDirs(const std::string& path) {
  for (size_t cut = path.find('/', 1); cut != std::string::npos; cut = path.find('/', cut + 1))
    if (path[cut - 1] != '/') ::mkdir(path.substr(0, cut).c_str(), 0777);
  ::mkdir(path.c_str(), 0777);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace machine
