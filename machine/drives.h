#pragma once

#include <memory>
#include <string>
#include <vector>

#include "machine/config.h"
#include "machine/media/medium.h"

namespace machine {

struct MediaRun;
class RunLog;

// A medium of a floppy drive's box: its settings from the command line and the opened medium.
struct BoxMedium {
  MediumArg mediumArg;
  std::shared_ptr<Medium> medium;
};

struct FloppyDrive {
  std::vector<BoxMedium> box;
  int inDrive = -1;  // index into box, or -1 when the drive is empty
};

// The drives of the machine: floppy drives with their boxes of media, and
// fixed drives backed by host directories. On a one-floppy machine B: is A:'s
// phantom: both letters reach the one physical drive.
class DriveTable {
 public:
  DriveTable() = default;

  // The run the drives belong to: media opened for them join it, and its log
  // gives each one its index. Without one (tests) media keep no index.
  void JoinRun(std::shared_ptr<MediaRun> run, RunLog* log);
  const std::shared_ptr<MediaRun>& Run() const { return run_; }
  RunLog* Log() const { return log_; }

  void AddFloppy(char letter, FloppyDrive drive);
  void AddFixed(char letter, std::shared_ptr<Medium> medium);
  // Opens a medium of the run into the box of a floppy drive: its place in the
  // box, or -1 with *error naming the medium.
  int OpenIntoBox(char letter, const MediumArg& arg, std::string* error);
  bool OpenFixed(char letter, const MediumArg& arg, std::string* error);
  // Lets every medium go, as the run ends.
  void Clear();
  void SetPhantomB(bool phantom) { phantomB_ = phantom; }

  // A letter DOS knows as a drive (A: and B: always, fixed drives as configured).
  bool Exists(char letter) const;
  bool IsFloppy(char letter) const;
  // The medium now in the drive, or null when the drive is empty or missing.
  std::shared_ptr<Medium> MediumIn(char letter) const;
  // The same without a share of it, for a use that ends before the drive changes.
  Medium* MediumPtr(char letter) const;
  // The physical floppy drive behind a letter (B: maps to A: as a phantom), or null.
  FloppyDrive* Floppy(char letter);
  const FloppyDrive* Floppy(char letter) const;
  // The letters of the physical floppy drives, 'A' and maybe 'B'.
  std::string FloppyLetters() const;
  std::string FixedLetters() const;

  // Puts medium index of the drive's box into the drive; false when out of range.
  bool Insert(char letter, int index);
  void Eject(char letter);

 private:
  static int Slot(char letter);
  char Physical(char letter) const;

  void Index(Medium& medium, char letter);

  std::shared_ptr<MediaRun> run_;
  RunLog* log_ = nullptr;
  FloppyDrive floppy_[2];
  bool hasFloppy_[2] = {false, false};
  bool phantomB_ = false;
  std::shared_ptr<Medium> fixed_[26];
};

}  // namespace machine
