/*
 * At each key wait, looks for the critical-error box in the screen text and types the fixed answer
 * to it; other waits go to the inner presenter.
 */
#include "support/answering_presenter.h"

#include <string>

#include "machine/frontend/screen_file.h"
#include "support/test_machine.h"

namespace testing_support {

void AnsweringPresenter::WaitForKey() {
  std::string screen = machine::ScreenText(machine_.video, false);
  if (screen.find("etry or ") != std::string::npos && screen.find("bort: ") != std::string::npos) {
    ++boxes;
    aborted_ = answer_ == 'A';
    machine_.keyboard.Type(KeyFor(answer_));
    return;
  }
  inner_->WaitForKey();
}

}  // namespace testing_support
