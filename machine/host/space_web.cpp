#include <cerrno>

#include "machine/host/space.h"

namespace machine::host {

// The page's files live in memory, which has no size to ask for: a fixed
// disk there shows the 2 GB DOS 3 can count, all of it free. (Under node the
// host's files stand behind the same calls.)
int SpaceOf(int, HostSpace* out) {
  constexpr uint64_t kShown = uint64_t(2) << 30;
  out->totalBytes = kShown;
  out->availableBytes = kShown;
  return 0;
}

int Reserve(int, bool, uint64_t, uint64_t) { return EOPNOTSUPP; }

}  // namespace machine::host
