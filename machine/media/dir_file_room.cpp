// How a directory medium's file makes sure the host has room for the data it
// holds back: host blocks reserved ahead, or a budget of the host's free space.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "machine/host/space.h"
#include "machine/media/dir_file.h"

namespace machine {

namespace {

constexpr uint64_t kReserveBytes = 256 * 1024;
// Past kReserveFrom, blocks are reserved ahead of the data by as much again as
// the file holds, up to kMaxReserveAhead: writes into reserved blocks spare the
// host its work for every block, far more than the reserving costs. A smaller
// file is not worth the two calls, to reserve and to give back.
constexpr uint64_t kReserveFrom = 512 * 1024;
constexpr uint64_t kMaxReserveAhead = 8 * 1024 * 1024;
// A host that cannot reserve, with this much room free, takes the held bytes:
// far more than is ever held back at once.
constexpr uint64_t kSpareRoom = 128 * 1024 * 1024;

uint64_t AlignUp(uint64_t n, uint64_t step) { return (n + step - 1) / step * step; }

// What the host's free space allows held back without reserving it: the room
// above kSpareRoom at the last look, less what was held since. A copy looks
// once, not at every run of every file.
struct UnreservedBudget {
  bool known = false;
  dev_t dev = 0;
  uint64_t left = 0;
};
UnreservedBudget budget;

}  // namespace

void DirFile::Unreserve() {
  // Truncating to the size it has frees what lies beyond; only when nothing
  // is held back is the host's size the one DOS sees.
  if (reservedMax_ > state_->size && !state_->holder) {
    if (::ftruncate(fd_.get(), off_t(state_->size)) == 0) reservedMax_ = 0;
  }
}

bool DirFile::UnreservedRoom(uint64_t bytes) {
  if (!budget.known || budget.dev != state_->dev || budget.left < bytes) {
    host::HostSpace space;
    if (host::SpaceOf(fd_.get(), &space) != 0) return false;
    uint64_t room = space.availableBytes;
    budget = {true, state_->dev, room > kSpareRoom ? room - kSpareRoom : 0};
    if (budget.left < bytes) return false;
  }
  budget.left -= bytes;
  return true;
}

bool DirFile::Cover(uint64_t end) {
  uint64_t to = AlignUp(end, kHeldBytes);
  if (end < kReserveFrom && UnreservedRoom(to - reservedEnd_)) {
    reservedEnd_ = to;
    return true;
  }
  if (canReserve_) {
    // Near full, the step ahead may not fit where the run itself does.
    uint64_t ahead = std::min(end, kMaxReserveAhead);
    for (uint64_t upTo : {AlignUp(end + ahead, kReserveBytes), AlignUp(end, kReserveBytes)}) {
      // A step refused part-way may still hold blocks a direct write needs.
      reservedMax_ = std::max(reservedMax_, upTo);
      int err = host::Reserve(fd_.get(), true, reservedEnd_, upTo - reservedEnd_);
      if (err == 0) {
        reservedEnd_ = upTo;
        return true;
      }
      if (err != ENOSPC && err != EDQUOT) {
        canReserve_ = false;
        break;
      }
    }
    if (canReserve_) return false;
  }
  if (end < kReserveFrom || !UnreservedRoom(to - reservedEnd_)) return false;
  reservedEnd_ = to;
  return true;
}

}  // namespace machine
