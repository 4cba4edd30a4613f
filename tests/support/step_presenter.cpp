/*
 * Drives the machine from a queue of steps, one for each wait, and records the screen that each
 * wait found.
 */
#include "support/step_presenter.h"

#include <memory>

#include "machine/frontend/screen_file.h"

namespace testing_support {

void StepPresenter::WaitForKey() {
  // Saved before the check for an empty queue, so the screen at which the steps ran out is kept as
  // well.
  screens.push_back(machine::ScreenText(machine_.video, false));
  if (steps.empty()) machine::Terminate(75);
  Step step = std::move(steps.front());
  steps.pop_front();
  if (step.before) step.before(machine_);
  machine_.keyboard.Type(step.key);
}

void StepPresenter::Type(const std::string& text) {
  for (char c : text) Key(KeyFor(c));
}

const std::string& StepPresenter::Last() const {
  static const std::string kNone;
  return screens.empty() ? kNone : screens.back();
}

StepPresenter& UseSteps(TestMachine& t) {
  auto p = std::make_unique<StepPresenter>(t.m());
  // Taken before the move, which empties p.
  StepPresenter& ref = *p;
  t.m().Attach(std::move(p));
  return ref;
}

}  // namespace testing_support
