/*
 * Counts the processors in the calling thread's affinity mask, falling back to 1.
 */
#include <sched.h>

#include "machine/host/threads.h"

namespace machine::host {

size_t UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? size_t(n) : 1;
}

}  // namespace machine::host
