#pragma once

#include <string>
#include <vector>

namespace machine {

// Host directories and files that a run makes for its output (--screens,
// --report), by plain system calls: the C++ runtime's file system and stream
// libraries would bring their locale code into the program, which costs every
// run's start-up.

// The directories that making path would create, deepest first, each as an
// absolute path; empty when path exists or the working directory is unknown.
std::vector<std::string> MissingDirs(const std::string& path);

// Takes back the empty directories a refused run made; failures are ignored.
void RemoveDirs(const std::vector<std::string>& dirs);

// Makes path and its missing parents; true when path is a directory then.
bool MakeDirs(const std::string& path);

// Writes bytes as the whole of the file path; false when any of it failed.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace machine
