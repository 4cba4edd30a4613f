#include "machine/frontend/presenter.h"

#include "machine/frontend/key_recorder.h"
#include "machine/frontend/script_presenter.h"
#include "machine/frontend/terminal_presenter.h"
#include "machine/machine.h"

namespace machine {

std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error) {
  std::unique_ptr<Presenter> p;
  if (!machine.config.keysFile.empty())
    p = ScriptPresenter::Make(machine, error);
  else
    p = TerminalPresenter::Make(machine, error);
  if (!p || machine.config.recordKeysFile.empty()) return p;
  std::unique_ptr<KeyRecorder> recorder =
      KeyRecorder::Open(machine, machine.config.recordKeysFile, error);
  if (!recorder) return nullptr;
  return std::make_unique<RecordingPresenter>(machine, std::move(p), std::move(recorder));
}

}  // namespace machine
