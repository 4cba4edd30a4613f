/*
 * Gathers the events of a run into lists that the report later reads. MediumAdded numbers media by
 * arrival, and a file is known by that number plus its DOS path. An open handle waits in pending_
 * from HandleOpened to HandleClosed; its file enters files_ when created or at the first write.
 * OpenAtEnd looks the handle up there, so it does nothing once HandleClosed has run. MachineEnds
 * reads the live drives and must be called while they still exist.
 */
#include "machine/report/run_log.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine {
namespace {

// B: on a one-floppy machine is A:'s drive.
char PhysicalDrive(char letter, int floppies) {
  if (letter == 'B' && floppies < 2) return 'A';
  return letter;
}

std::string LabelOf(Medium& m) {
  std::string label;
  bool present = false;
  // A failed read and a missing label both end as an empty string.
  if (!m.GetLabel(&label, &present).ok() || !present) return {};
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

}  // namespace

const char* DiskHowName(DiskHow how) {
  switch (how) {
    case DiskHow::kUser:
      return "user";
    case DiskHow::kScript:
      return "script";
    case DiskHow::kAuto:
      return "auto";
  }
  return "user";
}

int RunLog::MediumAdded(char drive) {
  mediumDrives_.push_back(drive);
  return int(mediumDrives_.size()) - 1;
}

char RunLog::DriveOf(int medium) const {
  // An index outside the list, such as -1, gives '?'.
  return medium >= 0 && size_t(medium) < mediumDrives_.size() ? mediumDrives_[size_t(medium)] : '?';
}

void RunLog::AddFile(char drive, int medium, const DosPath& path) {
  // The size taken here is the position the push below fills; a file already listed keeps its
  // first entry. Nothing is removed from files_, so stored positions stay valid.
  if (!listed_.emplace(std::make_pair(medium, path), files_.size()).second) return;
  files_.push_back({drive, medium, path, std::nullopt});
}

void RunLog::HandleOpened(int handle, char drive, int medium, DosPath path, bool created) {
  if (!filesWanted_) return;
  // A created file is listed even if nothing is ever written to it. This has to come before path
  // is moved from below.
  if (created) AddFile(drive, medium, path);
  pending_[handle] = {drive, medium, std::move(path), created};
}

void RunLog::HandleWritten(int handle) {
  if (!filesWanted_) return;
  auto it = pending_.find(handle);
  // Every write of a handle after its first finds it listed.
  if (it == pending_.end() || it->second.listed) return;
  AddFile(it->second.drive, it->second.medium, it->second.path);
  it->second.listed = true;
}

void RunLog::HandleClosed(int handle, uint32_t dosSize) {
  auto it = pending_.find(handle);
  if (it == pending_.end()) return;
  // A handle that wrote nothing leaves the recorded size alone, even when another handle listed
  // the same file.
  if (it->second.listed) {
    auto listed = listed_.find({it->second.medium, it->second.path});
    if (listed != listed_.end()) files_[listed->second].dosSize = dosSize;
  }
  pending_.erase(it);
}

// A file a handle still had open for writing, which an earlier one or this
// one wrote, holds what DOS wrote up to the end, but not what the program
// meant to write after.
void RunLog::OpenAtEnd(int handle) {
  auto it = pending_.find(handle);
  if (it == pending_.end()) return;
  const Pending& p = it->second;
  if (!p.listed && !listed_.count({p.medium, p.path})) return;
  FileUnwritten(p.medium, p.path, "it was open when the run ended");
}

void RunLog::FileUnwritten(int medium, DosPath path, std::string reason) {
  // The first reason given for a file stands; WriteFault, by contrast, records every fault.
  for (const Unwritten& u : unwritten_)
    if (u.medium == medium && u.path == path) return;
  unwritten_.push_back({DriveOf(medium), medium, std::move(path), std::move(reason)});
}

void RunLog::WriteFault(int medium, DosPath path, std::string reason) {
  faults_.push_back({DriveOf(medium), medium, std::move(path), std::move(reason)});
}

bool RunLog::IsUnwritten(int medium, const DosPath& path) const {
  for (const Unwritten& u : unwritten_)
    if (u.medium == medium && u.path == path) return true;
  return false;
}

void RunLog::PromptStarted(char drive, const std::string& wanted, const std::string& label) {
  std::string trimmed = label;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  prompts_.push_back({drive, wanted, trimmed, std::nullopt});
  promptOpen_ = true;
}

void RunLog::PromptEnded() { promptOpen_ = false; }

void RunLog::DiskChanged(char drive, DiskHow how) {
  if (diskListener_) diskListener_(drive, how);
  if (!promptOpen_ || prompts_.empty()) return;
  // With one floppy, a change in A: answers a prompt for B:, as both letters map to A. A later
  // change during the same prompt replaces the earlier one.
  if (PhysicalDrive(prompts_.back().drive, floppies_) == PhysicalDrive(drive, floppies_))
    prompts_.back().how = how;
}

void RunLog::MediumMade(const std::string& path) { madePaths_.push_back(path); }

bool RunLog::MadeInRun(const std::string& path) const {
  return std::find(madePaths_.begin(), madePaths_.end(), path) != madePaths_.end();
}

void RunLog::MediumTyped(const std::string& path, std::string hashBefore) {
  // emplace keeps the first hash for a path, so typing the same image again after the run wrote to
  // it does not replace the earlier hash.
  typed_.emplace(path, std::move(hashBefore));
}

bool RunLog::TypedInRun(const std::string& path) const { return typed_.count(path) > 0; }

std::string RunLog::TypedHashBefore(const std::string& path) const {
  auto it = typed_.find(path);
  return it == typed_.end() ? std::string() : it->second;
}

void RunLog::Aborted(int errorClass, std::string message) {
  end_ = End::kAborted;
  abortClass_ = errorClass;
  // An earlier message stays, as Message keeps the first; the end and class are set regardless.
  Message(std::move(message));
}

void RunLog::Message(std::string text) {
  if (!message_) message_ = std::move(text);
}

void RunLog::MachineEnds(const Machine& machine) {
  machineSeen_ = true;
  // A second call replaces the snapshot instead of adding to it.
  media_.clear();
  for (char letter : machine.drives.FloppyLetters()) {
    const FloppyDrive* f = machine.drives.Floppy(letter);
    if (!f) continue;
    for (const BoxMedium& b : f->box) {
      MediumState s{letter,
                    b.mediumArg,
                    false,
                    b.medium->LogIndex(),
                    LabelOf(*b.medium),
                    machine.dos.LastWriteOn(*b.medium) > 0,
                    false};
      s.madeInRun =
          std::find(madePaths_.begin(), madePaths_.end(), b.mediumArg.path) != madePaths_.end();
      media_.push_back(std::move(s));
    }
  }
  for (char letter : machine.drives.FixedLetters()) {
    std::shared_ptr<Medium> m = machine.drives.MediumIn(letter);
    MediumArg arg;
    for (const FixedDriveArg& f : machine.config.fixed) {
      if (f.letter != letter) continue;
      arg = f.medium;
      // The configuration holds a fixed drive's path in dir; the report looks for it in arg.path.
      arg.path = f.dir;
    }
    media_.push_back(
        {letter, arg, true, m->LogIndex(), LabelOf(*m), machine.dos.LastWriteOn(*m) > 0, false});
  }
}

}  // namespace machine
