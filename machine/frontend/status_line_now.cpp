/*
 * Reads the drives afresh on each call and formats them at the recorded screen's width.
 */
#include "machine/frontend/live_screen.h"
#include "machine/frontend/screen_ansi.h"
#include "machine/frontend/status_line.h"

namespace machine {

std::string StatusLineNow(Machine& machine) {
  return StatusLineText(GatherStatus(machine), AnsiScreenUpdater::kCols);
}

}  // namespace machine
