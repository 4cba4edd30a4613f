#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/frontend/presenter.h"
#include "support/test_machine.h"

namespace testing_support {

// Feeds the keyboard from a list of steps, where a step may also put a medium
// of a drive's box into the drive before the next key; keeps the screen of
// every key wait as code page 437 bytes, so that columns are byte offsets.
// When the steps run out the run ends with 75.
class DiskPresenter : public machine::Presenter {
 public:
  explicit DiskPresenter(machine::Machine& m) : machine_(m) {}
  void WaitForKey() override;
  void Finish(int) override {}

  void Key(uint16_t key);
  void Type(const std::string& text);
  // Medium index (0 = first of the box) goes into the drive before the next key.
  void Insert(char drive, int index);

  // The screen at every wait: 25 rows of 80 bytes, each followed by "\n".
  std::vector<std::string> screens;

 private:
  struct Step {
    uint16_t key;
    char drive;
    int index;
  };
  machine::Machine& machine_;
  std::deque<Step> steps_;
};

// Replaces the test machine's presenter (whose Keys() must not be used afterwards).
DiskPresenter* UseDiskSteps(TestMachine& tm);

// The screen of page 0 in the form DiskPresenter keeps it.
std::string ScreenBytes(TestMachine& tm);

}  // namespace testing_support
