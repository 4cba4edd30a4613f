#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "machine/media/host_dir.h"

namespace machine {

// The status of one name of a directory, or the errno of its look-up.
struct HostStat {
  struct stat st {};
  int err = 0;
};

// fstatat (without following links) of every entry's host name in dirFd, in
// order. A large directory is looked at by a few threads at once: each look
// costs the host far more than the rest of a listing. The results are those
// of the looks made one after another, and all are made before it returns.
std::vector<HostStat> StatEntries(int dirFd, const std::vector<HostEntry>& entries);

}  // namespace machine
