#include "machine/frontend/presenter.h"

#include "machine/frontend/script_presenter.h"
#include "machine/frontend/terminal_presenter.h"
#include "machine/machine.h"

namespace machine {

std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error) {
  if (!machine.config.keysFile.empty()) return ScriptPresenter::Make(machine, error);
  return TerminalPresenter::Make(machine, error);
}

}  // namespace machine
