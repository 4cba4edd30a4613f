#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/test_machine.h"

namespace testing_support {

// Feeds one key per wait, like ListPresenter, and keeps the screen text of
// every wait; a step may first act on the machine (insert or eject a disk).
// When the steps run out the run ends with 75.
class StepPresenter : public machine::Presenter {
 public:
  struct Step {
    uint16_t key;
    std::function<void(machine::Machine&)> before;
  };

  explicit StepPresenter(machine::Machine& m) : machine_(m) {}
  void WaitForKey() override;
  void Beep() override { ++beeps; }
  void Finish(int) override {}

  void Key(uint16_t key, std::function<void(machine::Machine&)> before = {}) {
    steps.push_back({key, std::move(before)});
  }
  void Type(const std::string& text);
  // The screen (text only) at the last wait, or "" before the first.
  const std::string& Last() const;

  std::deque<Step> steps;
  std::vector<std::string> screens;
  int beeps = 0;

 private:
  machine::Machine& machine_;
};

// Puts a StepPresenter in place of the test machine's key list (whose Keys()
// and presenter() must not be used afterwards) and returns it.
StepPresenter& UseSteps(TestMachine& t);

}  // namespace testing_support
