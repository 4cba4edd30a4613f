/*
 * Maps drive letters to slots 0 to 25 and holds the media behind them: slots 0 and 1 are floppy
 * drives with a box of media, the rest hold one fixed medium each. Floppy access also passes
 * through Physical, which turns B into A on a phantom machine, so both letters change the same box
 * and the same inserted disk. Media get their log index as they are added or opened. JoinRun
 * therefore has to come first: it does not go back over media already in the table.
 */
#include "machine/drives.h"

#include "machine/media/open_medium.h"
#include "machine/report/run_log.h"

namespace machine {

int DriveTable::Slot(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

char DriveTable::Physical(char letter) const {
  int s = Slot(letter);
  if (s == 1 && phantomB_) return 'A';
  return s < 0 ? 0 : char('A' + s);
}

void DriveTable::JoinRun(std::shared_ptr<MediaRun> run, RunLog* log) {
  run_ = std::move(run);
  log_ = log;
}

void DriveTable::Index(Medium& medium, char letter) {
  // A medium that already has an index keeps it, so adding the same one again makes no second log
  // entry.
  if (log_ && medium.LogIndex() < 0) medium.SetLogIndex(log_->MediumAdded(letter));
}

void DriveTable::AddFloppy(char letter, FloppyDrive drive) {
  int s = Slot(letter);
  if (s < 0 || s > 1) return;
  // The media are indexed while drive still holds them; the move below takes the box away.
  for (BoxMedium& b : drive.box) Index(*b.medium, letter);
  floppy_[s] = std::move(drive);
  hasFloppy_[s] = true;
}

void DriveTable::AddFixed(char letter, std::shared_ptr<Medium> medium) {
  int s = Slot(letter);
  if (s < 2) return;
  Index(*medium, letter);
  fixed_[s] = std::move(medium);
}

int DriveTable::OpenIntoBox(char letter, const MediumArg& arg, std::string* error) {
  FloppyDrive* f = Floppy(letter);
  if (!f) {
    *error = std::string("drive ") + letter + ": is not a floppy drive";
    return -1;
  }
  std::shared_ptr<Medium> medium = OpenFloppyMedium(arg, run_, error);
  if (!medium) return -1;
  // A medium opened through a phantom B is logged under A, the drive whose box receives it.
  Index(*medium, Physical(letter));
  f->box.push_back({arg, std::move(medium)});
  // The place in the box only; the disk is not in the drive until Insert is called with it.
  return int(f->box.size()) - 1;
}

bool DriveTable::OpenFixed(char letter, const MediumArg& arg, std::string* error) {
  std::shared_ptr<Medium> medium = OpenFixedMedium(arg, run_, error);
  if (!medium) return false;
  AddFixed(letter, std::move(medium));
  return true;
}

void DriveTable::Clear() {
  // hasFloppy_ and phantomB_ stay as they are, so floppy drives remain, with empty boxes, while
  // fixed letters cease to exist.
  for (FloppyDrive& f : floppy_) f = FloppyDrive();
  for (std::shared_ptr<Medium>& m : fixed_) m.reset();
}

bool DriveTable::Exists(char letter) const {
  int s = Slot(letter);
  if (s < 0) return false;
  if (s < 2) return true;
  return fixed_[s] != nullptr;
}

bool DriveTable::IsFloppy(char letter) const {
  int s = Slot(letter);
  return s == 0 || s == 1;
}

FloppyDrive* DriveTable::Floppy(char letter) {
  char p = Physical(letter);
  if (p != 'A' && p != 'B') return nullptr;
  int s = p - 'A';
  return hasFloppy_[s] ? &floppy_[s] : nullptr;
}

const FloppyDrive* DriveTable::Floppy(char letter) const {
  return const_cast<DriveTable*>(this)->Floppy(letter);
}

std::shared_ptr<Medium> DriveTable::MediumIn(char letter) const {
  int s = Slot(letter);
  if (s < 0) return nullptr;
  if (s >= 2) return fixed_[s];
  const FloppyDrive* f = Floppy(letter);
  // Floppy hands out the drive for changing, so inDrive is checked against the box at each use.
  if (!f || f->inDrive < 0 || f->inDrive >= int(f->box.size())) return nullptr;
  return f->box[f->inDrive].medium;
}

Medium* DriveTable::MediumPtr(char letter) const {
  int s = Slot(letter);
  if (s < 0) return nullptr;
  if (s >= 2) return fixed_[s].get();
  const FloppyDrive* f = Floppy(letter);
  if (!f || f->inDrive < 0 || f->inDrive >= int(f->box.size())) return nullptr;
  return f->box[f->inDrive].medium.get();
}

std::string DriveTable::FloppyLetters() const {
  std::string s;
  if (hasFloppy_[0]) s += 'A';
  // A phantom B is left out even if a second drive was added, since its letter leads to A.
  if (hasFloppy_[1] && !phantomB_) s += 'B';
  return s;
}

std::string DriveTable::FixedLetters() const {
  std::string s;
  for (int i = 2; i < 26; ++i)
    if (fixed_[i]) s += char('A' + i);
  return s;
}

bool DriveTable::Insert(char letter, int index) {
  FloppyDrive* f = Floppy(letter);
  if (!f || index < 0 || index >= int(f->box.size())) return false;
  f->inDrive = index;
  return true;
}

void DriveTable::Eject(char letter) {
  if (FloppyDrive* f = Floppy(letter)) f->inDrive = -1;
}

}  // namespace machine
