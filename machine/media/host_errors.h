#pragma once

#include "machine/media/status.h"

namespace machine {

// What a failed host call was doing: an I/O error reading is a read fault to
// DOS, writing a write fault, and a full host disk refuses a new entry.
enum class HostOp { kLookup, kCreate, kRead, kWrite };

// The DOS outcome of a host errno. Every host failure of a medium passes here.
Status HostError(int err, HostOp op);

}  // namespace machine
