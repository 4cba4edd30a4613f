/*
 * Prints the screen a run leaves behind, and builds the run's presenter, wrapped in a
 * RecordingPresenter that owns it when keys are to be recorded.
 */
#include "machine/frontend/presenter.h"

#include <cstdio>

#include "machine/frontend/key_recorder.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/script_presenter.h"
#include "machine/machine.h"

namespace machine {

void PrintFinalScreen(const Video& video) {
  // A text "A\n\n\n" loses two line feeds and prints as "A\n"; one of line feeds alone shrinks to
  // "\n" and prints nothing.
  std::string text = ScreenText(video, false);
  while (text.size() >= 2 && text[text.size() - 2] == '\n') text.pop_back();
  if (text != "\n") std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error) {
  std::unique_ptr<Presenter> p;
  if (!machine.config.keysFile.empty())
    p = ScriptPresenter::Make(machine, error);
  else
    p = MakeInteractivePresenter(machine, error);
  if (!p || machine.config.recordKeysFile.empty()) return p;
  std::unique_ptr<KeyRecorder> recorder =
      KeyRecorder::Open(machine, machine.config.recordKeysFile, error);
  // Without its recorder the run gets no presenter at all; the one already made is destroyed with
  // p.
  if (!recorder) return nullptr;
  return std::make_unique<RecordingPresenter>(machine, std::move(p), std::move(recorder));
}

}  // namespace machine
