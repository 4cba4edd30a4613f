#pragma once

#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <thread>
#include <utility>

#include "machine/host/threads.h"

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

using host::UsableCpus;

}  // namespace machine
