/*
 * Picks the presenter for a run: a configured key script wins over the terminal, even when a
 * terminal is present.
 */
#include "machine/io/presenter.h"

#include "machine/io/script_presenter.h"
#include "machine/io/terminal_presenter.h"
#include "machine/machine.h"

namespace machine {

std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error) {
  if (!machine.config.keysFile.empty()) return ScriptPresenter::Make(machine, error);
  return TerminalPresenter::Make(machine, error);
}

}  // namespace machine
