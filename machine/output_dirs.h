#pragma once

#include <string>
#include <vector>

namespace machine {

// Host directories that a run makes for its output (--screens), by plain
// system calls: the C++ runtime's file system library would bring its locale
// code into the program, which costs every run's start-up.

// The directories that making path would create, deepest first, each as an
// absolute path; empty when path exists or the working directory is unknown.
std::vector<std::string> MissingDirs(const std::string& path);

// Takes back the empty directories a refused run made; failures are ignored.
void RemoveDirs(const std::vector<std::string>& dirs);

// Makes path and its missing parents; true when path is a directory then.
bool MakeDirs(const std::string& path);

}  // namespace machine
