#pragma once

#include <memory>

#include "machine/frontend/presenter.h"
#include "machine/machine.h"

namespace testing_support {

// Presents a run as another presenter does, but answers the critical-error
// box itself whenever it waits for a key, with answer ('R' or 'A'): a key
// script cannot know where a host failure will put the box.
class AnsweringPresenter : public machine::Presenter {
 public:
  AnsweringPresenter(machine::Machine& m, std::unique_ptr<machine::Presenter> inner, char answer)
      : machine_(m), inner_(std::move(inner)), answer_(answer) {}

  void WaitForKey() override;
  void Tick() override { inner_->Tick(); }
  void Beep() override { inner_->Beep(); }
  // A run the box's Abort cut short leaves the rest of the script unchecked.
  void Finish(int status) override {
    if (!aborted_) inner_->Finish(status);
  }
  int Outcome(int status) override { return aborted_ ? status : inner_->Outcome(status); }

  int boxes = 0;  // the boxes answered

 private:
  machine::Machine& machine_;
  std::unique_ptr<machine::Presenter> inner_;
  char answer_;
  bool aborted_ = false;
};

}  // namespace testing_support
