#include "machine/frontend/presenter.h"

#include <cstdio>

#include "machine/frontend/screen_file.h"
#include "machine/frontend/script_presenter.h"
#include "machine/frontend/terminal_presenter.h"
#include "machine/machine.h"

namespace machine {

void PrintFinalScreen(const Video& video) {
  std::string text = ScreenText(video, false);
  while (text.size() >= 2 && text[text.size() - 2] == '\n') text.pop_back();
  if (text != "\n") std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error) {
  if (!machine.config.keysFile.empty()) return ScriptPresenter::Make(machine, error);
  return TerminalPresenter::Make(machine, error);
}

}  // namespace machine
