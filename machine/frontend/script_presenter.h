#pragma once

#include <memory>
#include <string>
#include <vector>

#include "machine/exit_status.h"
#include "machine/frontend/key_script.h"
#include "machine/frontend/live_screen.h"
#include "machine/frontend/presenter.h"
#include "machine/frontend/screen_recorder.h"

namespace machine {

// Unattended runs: the keyboard is fed from a key script, one key at each BIOS
// wait, and the screen goes to screen files.
class ScriptPresenter : public Presenter {
 public:
  // Reads and parses config.keysFile and checks its drives and media against
  // the machine; null with *error naming the file and line when it cannot run.
  static std::unique_ptr<ScriptPresenter> Make(Machine& machine, std::string* error);
  // The same for a script already in memory; name is what messages call it.
  static std::unique_ptr<ScriptPresenter> FromText(Machine& machine, const std::string& name,
                                                   const std::string& text, std::string* error);

  void WaitForKey() override;
  void Tick() override;
  void Finish(int status) override;
  int Outcome(int status) override { return finalExpectFailed_ ? kExitExpectFailed : status; }

 private:
  ScriptPresenter(Machine& machine, std::string name, std::vector<KeyAction> actions);
  // The medium an insert names, as an index into the drive's box; -1 with *error.
  int ResolveMedium(const KeyAction& a, std::string* error) const;
  bool Check(std::string* error);
  [[noreturn]] void Fail(int status, const std::string& message);
  // A signal asking the run to end ends it here.
  void CheckEnding();
  void KeyDelay();
  void StopShowing();

  Machine& machine_;
  std::string name_;
  std::vector<KeyAction> actions_;
  std::vector<int> media_;  // per action: the resolved box index of an insert
  size_t next_ = 0;
  ScreenRecorder recorder_;
  LiveScreen live_;  // --show
  bool finalExpectFailed_ = false;
  std::string failure_;  // why the script ended the run
};

}  // namespace machine
