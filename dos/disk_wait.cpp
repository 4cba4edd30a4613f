/*
 * Turns an installer prompt into a disk request for the emulated machine. AnnounceDisk maps the
 * kind to the machine's own type, limits the length of both texts and hands the request to the
 * current machine; an unknown kind counts as no disk wanted.
 */
#include "dos/disk_wait.h"

#include <cstring>
#include <string_view>

#include "machine/dos/dos_path.h"
#include "machine/machine.h"

namespace {

constexpr size_t kLabelChars = 11;
constexpr size_t kShownChars = 79;

std::string_view Bounded(const char* text, size_t max) {
  if (!text) return {};
  // strnlen stops at max, so a label field without a terminator is not overrun.
  return std::string_view(text, strnlen(text, max));
}

machine::DiskWant WantOf(int kind) {
  switch (kind) {
    case kWaitLabel:
      return machine::DiskWant::kLabel;
    case kWaitNewDisk:
      return machine::DiskWant::kNewDisk;
    case kWaitCopyDisk:
      return machine::DiskWant::kCopyDisk;
    case kWaitFile:
      return machine::DiskWant::kFile;
    default:
      return machine::DiskWant::kNone;
  }
}

}  // namespace

void AnnounceDisk(char drive, int kind, const char* label, const char* shownName) {
  machine::DiskWant want = WantOf(kind);
  // A path may run to DOS's limit and one more character, which makes it too long.
  size_t max = want == machine::DiskWant::kFile ? machine::kMaxPathText + 1 : kLabelChars;
  machine::AnnounceWantedDisk(
      machine::Current(),
      machine::MakeDiskRequest(drive, want, Bounded(label, max), Bounded(shownName, kShownChars)));
}
