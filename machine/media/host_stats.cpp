#include "machine/media/host_stats.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "machine/media/quiet_thread.h"

namespace machine {

namespace {

// Below this many entries the threads cost more than they save.
constexpr size_t kMinParallel = 512;
constexpr size_t kMaxThreads = 4;

void StatRange(int dirFd, const std::vector<HostEntry>& entries, size_t from, size_t step,
               std::vector<HostStat>* out) {
  for (size_t i = from; i < entries.size(); i += step) {
    HostStat& r = (*out)[i];
    if (::fstatat(dirFd, entries[i].hostName.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) != 0)
      r.err = errno;
  }
}

}  // namespace

std::vector<HostStat> StatEntries(int dirFd, const std::vector<HostEntry>& entries) {
  std::vector<HostStat> out(entries.size());
  size_t threads = 1;
  if (entries.size() >= kMinParallel) threads = std::min(UsableCpus(), kMaxThreads);
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  // Interleaved, so every thread meets the names in the directory's own order.
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.push_back(QuietThread(StatRange, dirFd, std::cref(entries), t, threads, &out));
    } catch (const std::system_error&) {
      break;
    }
  }
  size_t started = helpers.size() + 1;
  StatRange(dirFd, entries, 0, threads, &out);
  for (std::thread& h : helpers) h.join();
  // Ranges whose thread could not start are looked at here.
  for (size_t t = started; t < threads; ++t) StatRange(dirFd, entries, t, threads, &out);
  return out;
}

}  // namespace machine
