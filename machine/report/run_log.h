#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "machine/config.h"
#include "machine/media/medium.h"

namespace machine {

class Machine;

// Who put a disk into a drive.
enum class DiskHow { kUser, kScript, kAuto };
const char* DiskHowName(DiskHow how);

// What the report tells of a run, gathered as it goes: files written through
// DOS, disk prompts and how they were answered, how the run ended, and the
// media as the machine left them.
class RunLog {
 public:
  struct FileWritten {
    char drive;
    int medium;  // its index among the media
    DosPath path;
    // Its size as DOS had it when a handle that wrote it last closed; none
    // while no such handle has closed.
    std::optional<uint32_t> dosSize;
  };
  // A file the run did not bring to the host whole: open when the run ended,
  // or its data lost to the host.
  struct Unwritten {
    char drive;
    int medium;
    DosPath path;
    std::string reason;
  };
  // A write the host failed that DOS put to the program as a write fault.
  struct Fault {
    char drive;
    int medium;
    DosPath path;
    std::string reason;
  };
  struct Prompt {
    char drive;
    std::string wanted;          // as the prompt names the disk
    std::string label;           // the label it asks for, trailing blanks removed; may be empty
    std::optional<DiskHow> how;  // the last disk change while it waited; none when no change
  };
  struct MediumState {
    char drive;
    MediumArg arg;  // for a fixed drive, only path
    bool fixed = false;
    int index = -1;     // the medium's index, given when the machine took it in
    std::string label;  // empty: none
    bool written = false;
    bool madeInRun = false;  // a new disk of the disk menu
  };
  enum class End { kUnknown, kComplete, kAborted };

  // A one-floppy machine has B: in A:'s drive. Without files the written
  // files are not gathered: no report will list them.
  explicit RunLog(int floppies = 2, bool files = true) : floppies_(floppies), filesWanted_(files) {}

  // A medium the machine takes in for the drive (its physical drive's letter
  // for a floppy); its index, which names it from then on.
  int MediumAdded(char drive);
  // The drive a medium's index belongs to.
  char DriveOf(int medium) const;

  // A handle of the DOS kernel: made or emptied (created), or opened for
  // writing; an opened file counts once a write reaches it.
  void HandleOpened(int handle, char drive, int medium, DosPath path, bool created);
  void HandleWritten(int handle);
  // dosSize is the file's size as DOS has it at the close.
  void HandleClosed(int handle, uint32_t dosSize);

  void PromptStarted(char drive, const std::string& wanted, const std::string& label);
  void PromptEnded();
  // A disk went into (or out of) the physical drive of the letter.
  void DiskChanged(char drive, DiskHow how);
  // Hears every disk change, inside a prompt or not (--record-keys).
  void SetDiskListener(std::function<void(char drive, DiskHow how)> listener) {
    diskListener_ = std::move(listener);
  }
  // The disk menu made a new disk: a medium the command line did not name.
  void MediumMade(const std::string& path);
  bool MadeInRun(const std::string& path) const;
  // The disk menu put in a medium by the path the user typed; an image file
  // comes with the hash it had then.
  void MediumTyped(const std::string& path, std::string hashBefore);
  bool TypedInRun(const std::string& path) const;
  // The hash of a typed image before the run wrote to it; empty when none.
  std::string TypedHashBefore(const std::string& path) const;

  void Completed() { end_ = End::kComplete; }
  void Aborted(int errorClass, std::string message);
  // The first message that ends the run (an error, a failed expectation).
  void Message(std::string text);

  // A file still open when the run ends, which DOS closes for the program.
  void OpenAtEnd(int handle);
  void FileUnwritten(int medium, DosPath path, std::string reason);
  void WriteFault(int medium, DosPath path, std::string reason);

  // The machine is going away: what its drives hold now.
  void MachineEnds(const Machine& machine);

  const std::vector<FileWritten>& files() const { return files_; }
  const std::vector<Unwritten>& unwritten() const { return unwritten_; }
  const std::vector<Fault>& faults() const { return faults_; }
  // True when the file of medium is among the unwritten ones.
  bool IsUnwritten(int medium, const DosPath& path) const;
  const std::vector<Prompt>& prompts() const { return prompts_; }
  const std::vector<MediumState>& media() const { return media_; }
  bool machineSeen() const { return machineSeen_; }
  End end() const { return end_; }
  int abortClass() const { return abortClass_; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  void AddFile(char drive, int medium, const DosPath& path);

  struct Pending {
    char drive;
    int medium;
    DosPath path;
    bool listed = false;  // among files_ already
  };
  int floppies_ = 2;
  bool filesWanted_ = true;
  std::function<void(char, DiskHow)> diskListener_;
  std::map<int, Pending> pending_;
  std::vector<FileWritten> files_;
  // The files_ already listed, by medium and path: an installation of
  // thousands of files looks each one up at every create and first write.
  struct KeyHash {
    size_t operator()(const std::pair<int, DosPath>& key) const {
      size_t h = std::hash<int>()(key.first);
      for (const std::string& e : key.second) h = h * 31 + std::hash<std::string>()(e);
      return h;
    }
  };
  std::unordered_map<std::pair<int, DosPath>, size_t, KeyHash> listed_;  // to files_
  std::vector<char> mediumDrives_;
  std::vector<Unwritten> unwritten_;
  std::vector<Fault> faults_;
  std::vector<Prompt> prompts_;
  bool promptOpen_ = false;
  std::vector<std::string> madePaths_;
  std::map<std::string, std::string> typed_;  // path, hash before
  std::vector<MediumState> media_;
  bool machineSeen_ = false;
  End end_ = End::kUnknown;
  int abortClass_ = 0;
  std::optional<std::string> message_;
};

}  // namespace machine
