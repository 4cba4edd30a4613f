/*
 * Decides which disk of a drive's box answers a disk prompt, and puts it in when disks change
 * automatically. MakeDiskRequest turns the prompt's texts into a normalised request, which
 * FindWantedMedium compares with the media in the box. AnnounceWantedDisk ties this to the
 * machine: it stores the request, logs the prompt and, with autoDisks set, inserts the medium
 * found. A request of kind kNone ends the prompt.
 */
#include "machine/disk_changer.h"

#include <cctype>
#include <vector>

#include "machine/dos/dos_path.h"
#include "machine/frontend/status_line.h"
#include "machine/machine.h"
#include "machine/report/run_log.h"
#include "machine/text.h"

namespace machine {
namespace {

// The label wanted must already be padded, as MakeDiskRequest leaves it. A medium whose label
// cannot be read counts as having none.
bool HasLabel(Medium& m, const std::string& wanted) {
  std::string label;
  bool present = false;
  if (!m.GetLabel(&label, &present).ok() || !present) return false;
  // Volume labels compare as DOS compares names: ASCII letters without regard to case.
  return SameNoCase(PadLabel(label), wanted);
}

// A root that cannot be listed does not count as empty.
bool RootEmpty(Medium& m) {
  std::vector<DirEntry> entries;
  return m.List({}, &entries).ok() && entries.empty();
}

// An empty path matches nothing; that is how a request with an invalid file name ends up on no
// disk.
bool HoldsFile(Medium& m, const DosPath& path) {
  DirEntry e;
  return !path.empty() && m.Stat(path, &e).ok() && !(e.attr & (kAttrDirectory | kAttrVolume));
}

// The box from the medium in the drive on, then from the start up to it.
std::vector<int> SearchOrder(const FloppyDrive& drive) {
  int n = int(drive.box.size());
  // With four media and number 2 in the drive the order is 2, 3, 0, 1; with an empty drive it is
  // 0, 1, 2, 3.
  int first = (drive.inDrive >= 0 && drive.inDrive < n) ? drive.inDrive : 0;
  std::vector<int> order;
  for (int k = 0; k < n; ++k) order.push_back((first + k) % n);
  return order;
}

int FindCopyDisk(const FloppyDrive& drive, const DosKernel& dos, const std::string& sourceLabel) {
  int best = -1;
  uint64_t latest = 0;
  for (size_t i = 0; i < drive.box.size(); ++i) {
    Medium& m = *drive.box[i].medium;
    uint64_t when = dos.LastWriteOn(m);
    // As latest starts at 0, a medium without a write in this run is never chosen. On equal values
    // the earlier one in the box stays.
    if (when > latest && !HasLabel(m, sourceLabel)) {
      best = int(i);
      latest = when;
    }
  }
  return best;
}

}  // namespace

DiskRequest MakeDiskRequest(char drive, DiskWant kind, std::string_view text,
                            std::string_view shownName) {
  DiskRequest r;
  r.kind = kind;
  r.drive = kind == DiskWant::kNone ? 0 : char(std::toupper(static_cast<unsigned char>(drive)));
  r.shownName = kind == DiskWant::kNone ? std::string() : std::string(shownName);
  if (kind == DiskWant::kLabel || kind == DiskWant::kCopyDisk) r.label = PadLabel(text);
  if (kind == DiskWant::kFile) {
    // A directory and a name joined with a separator of their own: "A:\" and "readme".
    std::string joined;
    // Drops a separator that follows another, so "A:\\readme" becomes "A:\readme"; the first of
    // them is kept.
    for (char c : text)
      if (!((c == '\\' || c == '/') && !joined.empty() &&
            (joined.back() == '\\' || joined.back() == '/')))
        joined += c;
    ParsedPath parsed;
    if (ParseDosPath(joined, r.drive, PathMode::kName, &parsed) == DosError::kNone)
      r.file = ResolveDosPath({}, parsed);
  }
  return r;
}

int FindWantedMedium(const FloppyDrive& drive, const DosKernel& dos, const DiskRequest& request) {
  if (request.kind == DiskWant::kNone) return -1;
  if (request.kind == DiskWant::kCopyDisk) return FindCopyDisk(drive, dos, request.label);
  // A file is first looked for on the disks written in this run.
  for (bool writtenOnly : {true, false}) {
    // The other kinds need just the second pass, over the whole box.
    if (writtenOnly && request.kind != DiskWant::kFile) continue;
    for (int i : SearchOrder(drive)) {
      Medium& m = *drive.box[size_t(i)].medium;
      // If medium 0 in the drive and medium 3, written in this run, both hold the file, this pass
      // skips 0 and returns 3.
      if (writtenOnly && dos.LastWriteOn(m) == 0) continue;
      bool fits = false;
      switch (request.kind) {
        case DiskWant::kLabel:
          fits = HasLabel(m, request.label);
          break;
        case DiskWant::kNewDisk:
          fits = RootEmpty(m);
          break;
        case DiskWant::kFile:
          fits = HoldsFile(m, request.file);
          break;
        // Both kinds have returned above; they are listed so that the switch names every DiskWant.
        case DiskWant::kNone:
        case DiskWant::kCopyDisk:
          break;
      }
      if (fits) return i;
    }
  }
  return -1;
}

std::string WantedDiskText(const DiskRequest& request) {
  if (request.kind == DiskWant::kNone) return {};
  std::string text = request.shownName;
  if (text.empty() && request.kind == DiskWant::kLabel) {
    text = request.label;
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (text.empty()) text = "a disk";
  text += " in ";
  text += request.drive;
  text += ':';
  return text;
}

void AnnounceWantedDisk(Machine& machine, const DiskRequest& request) {
  // Stored before anything can return, so a kNone request also clears the previous one.
  machine.wantedDisk = request;
  if (request.kind == DiskWant::kNone) {
    machine.log().PromptEnded();
    return;
  }
  std::string shown = WantedDiskText(request);
  // Cuts off the drive that WantedDiskText appended. Searching from the end keeps a name with " in
  // " of its own whole: "Disk in Box in A:" gives "Disk in Box".
  machine.log().PromptStarted(request.drive, shown.substr(0, shown.rfind(" in ")),
                              request.kind == DiskWant::kLabel ? request.label : std::string());
  if (!machine.config.autoDisks) return;
  FloppyDrive* drive = machine.drives.Floppy(request.drive);
  if (!drive) return;
  int index = FindWantedMedium(*drive, machine.dos, request);
  // A medium that is already in the drive is neither inserted again nor logged as a change.
  if (index >= 0 && index != drive->inDrive) {
    machine.drives.Insert(request.drive, index);
    machine.log().DiskChanged(request.drive, DiskHow::kAuto);
  }
}

}  // namespace machine
