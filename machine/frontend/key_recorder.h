#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/bios/keyboard.h"
#include "machine/frontend/presenter.h"
#include "machine/output_files.h"
#include "machine/report/run_log.h"

namespace machine {

class Machine;

// The token of a key script that types key ("Enter", "Alt-H", "y", "\" \"");
// empty when no token types it.
std::string KeyToken(uint16_t key);

// A line of the screen text to expect: the longest run of plain ASCII on one
// row (no quote, blanks trimmed) that the previous screen did not show, else
// the longest; empty when the screen is blank or equals the previous one.
std::string ExpectText(const std::string& screen, const std::string& previous);

// --record-keys: the run as a key script that replays it. Each key the
// program takes, with an expect of a line of the screen before it; insert and
// eject for every disk change of the disk menu or Ctrl-F4; Ctrl-Break; and an
// expect of the final screen. Every line reaches the host as it is written
// (into the output's temporary file, put in place at the end), so a killed
// run leaves a script up to its last key.
class KeyRecorder final : public Keyboard::Listener {
 public:
  // Null with *error when the file cannot be written.
  static std::unique_ptr<KeyRecorder> Open(Machine& machine, const std::string& path,
                                           std::string* error);

  void KeyTaken(uint16_t key) override;
  void BreakTyped(bool atWait) override;
  void DiskChanged(char drive, DiskHow how);
  // The last expect, and the file put in place (a failure goes to the machine's outputs).
  void Finished();

 private:
  explicit KeyRecorder(Machine& machine) : machine_(machine) {}
  void Expect();
  void Line(const std::string& text);

  Machine& machine_;
  OutputFile file_;
  std::string lastScreen_;
};

// A presenter that records, through a KeyRecorder, the run another presents.
class RecordingPresenter final : public Presenter {
 public:
  RecordingPresenter(Machine& machine, std::unique_ptr<Presenter> inner,
                     std::unique_ptr<KeyRecorder> recorder);
  ~RecordingPresenter() override;

  void WaitForKey() override { inner_->WaitForKey(); }
  void Tick() override { inner_->Tick(); }
  void Beep() override { inner_->Beep(); }
  void Finish(int status) override;
  int Outcome(int status) override { return inner_->Outcome(status); }

 private:
  Machine& machine_;
  std::unique_ptr<Presenter> inner_;
  std::unique_ptr<KeyRecorder> recorder_;
};

}  // namespace machine
