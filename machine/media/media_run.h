#pragma once

#include <memory>

#include "machine/clock.h"
#include "machine/host_buffers.h"
#include "machine/host_io.h"
#include "machine/media/held_writer.h"
#include "machine/media/held_writes.h"
#include "machine/media/pending_writes.h"

namespace machine {

// What the media of one run share: its clock, the host I/O with the faults a
// test injects, the buffers that hold writes back, the thread that writes long
// runs of them and the room they may take, and the host writes still pending.
// The run makes one and hands it to every medium it opens; a medium opened
// without a run gets one of its own.
struct MediaRun {
  explicit MediaRun(MachineClock runClock = {}, bool writerAllowed = true)
      : clock(runClock), pending(io, writerAllowed) {}
  MediaRun(const MediaRun&) = delete;
  MediaRun& operator=(const MediaRun&) = delete;

  MachineClock clock;
  HostFaults faults;
  HostIo io{&faults};
  HostBuffers buffers;
  HeldWriter heldWriter;
  RoomBudget room;
  // The size of the file DOS read from last: a file written next in one long
  // run is most often its copy, whose blocks are then reserved at once.
  uint64_t lastReadSize = 0;
  // Last: it writes through io and gives buffers back as it goes.
  PendingWrites pending;
};

}  // namespace machine
