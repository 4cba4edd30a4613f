#include "machine/host/threads.h"

namespace machine::host {

// A page runs one thread: shared memory between threads needs HTTP headers a
// static host or file:// cannot send.
size_t UsableCpus() { return 1; }

}  // namespace machine::host
