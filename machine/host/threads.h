#pragma once

#include <cstddef>

namespace machine::host {

// The processors this process may run on, which a container or a CPU
// affinity may keep below what the machine has; at least 1. A host without
// threads has 1, so no helper thread is ever started there.
size_t UsableCpus();

}  // namespace machine::host
