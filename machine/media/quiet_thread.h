#pragma once

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstddef>
#include <thread>
#include <utility>

namespace machine {

// Starts a helper thread that takes no signals, so that every one still goes
// to the main thread and ends the wait it is meant to end (a key, a resize).
// Throws std::system_error as std::thread does.
template <class... Args>
std::thread QuietThread(Args&&... args) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  struct Restore {
    const sigset_t* old;
    ~Restore() { pthread_sigmask(SIG_SETMASK, old, nullptr); }
  } restore{&old};
  return std::thread(std::forward<Args>(args)...);
}

// The processors this process may run on, which a container or a CPU
// affinity may keep below what the machine has; at least 1.
inline size_t UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? size_t(n) : 1;
}

}  // namespace machine
