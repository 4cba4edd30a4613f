#pragma once

#include <memory>
#include <string>

#include "machine/frontend/presenter.h"

namespace machine {

// The interactive terminal: the PC screen drawn from video memory with the
// status line below it, keys decoded into PC key codes, F12 for the disk menu.
class TerminalPresenter : public Presenter {
 public:
  // Needs standard input and output to be a terminal of a known type; null
  // with *error otherwise.
  static std::unique_ptr<TerminalPresenter> Make(Machine& machine, std::string* error);
  ~TerminalPresenter() override;

  void WaitForKey() override;
  void Tick() override;
  void Beep() override;
  void Finish(int status) override;

  struct Impl;

 private:
  explicit TerminalPresenter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine
