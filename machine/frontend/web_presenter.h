#pragma once

#include <memory>
#include <string>

#include "machine/frontend/presenter.h"
#include "machine/frontend/screen_recorder.h"
#include "machine/frontend/web_screen.h"

namespace machine {

struct WebEvent;

// Interactive runs in a page: the screen goes to the page's canvas, and each
// key wait asks the page for what the user does next (a key, Ctrl-Break, a
// disk control), the program stopped meanwhile while the page goes on.
class WebPresenter : public Presenter {
 public:
  static std::unique_ptr<WebPresenter> Make(Machine& machine, std::string* error);

  void WaitForKey() override;
  void Tick() override;
  void Finish(int status) override;

 private:
  explicit WebPresenter(Machine& machine);
  // True when the event brought a key to the program.
  bool Apply(const WebEvent& event);
  // With automatic disks on, the disk a prompt asks for goes into its drive.
  void InsertWantedDisk();
  std::string RecordedStatus();

  Machine& machine_;
  ScreenRecorder recorder_;
  WebScreen screen_;
  bool autoDisks_ = false;
  bool finished_ = false;
};

}  // namespace machine
