#include "machine/frontend/web_presenter.h"

#include <emscripten.h>

#include <csignal>
#include <cstdio>

#include "machine/exit_status.h"
#include "machine/frontend/disk_menu.h"
#include "machine/frontend/key_recorder.h"
#include "machine/frontend/live_screen.h"
#include "machine/frontend/status_line.h"
#include "machine/frontend/web_events.h"
#include "machine/machine.h"
#include "machine/program_exit.h"

namespace machine {
namespace {

// The program sleeps here until the page has something for it; Asyncify
// unwinds the wasm stack meanwhile and winds it up again with the answer.
EM_ASYNC_JS(uint32_t, JsNextEvent, (), { return await Module.tarnNextEvent(); });

// Under node no page gives events: a run without --keys has no keyboard there.
EM_JS(int, JsHasPage, (), { return Module.tarnNextEvent ? 1 : 0; });

}  // namespace

WebPresenter::WebPresenter(Machine& machine)
    : machine_(machine),
      recorder_(machine.config, machine.clock(), machine.outputs),
      screen_(machine),
      autoDisks_(machine.config.autoDisks) {}

std::unique_ptr<WebPresenter> WebPresenter::Make(Machine& machine, std::string* error) {
  if (!JsHasPage()) {
    *error = "standard input and output are not a terminal; give --keys FILE for an unattended run";
    return nullptr;
  }
  std::unique_ptr<WebPresenter> p(new WebPresenter(machine));
  if (!p->recorder_.Prepare(error)) return nullptr;
  return p;
}

std::unique_ptr<Presenter> MakeInteractivePresenter(Machine& machine, std::string* error) {
  return WebPresenter::Make(machine, error);
}

// The page's automatic disks may be switched on during the run, after the
// prompt was announced: the disk goes in at the next key wait.
void WebPresenter::InsertWantedDisk() {
  const DiskRequest& request = machine_.wantedDisk;
  if (!autoDisks_ || request.kind == DiskWant::kNone) return;
  FloppyDrive* drive = machine_.drives.Floppy(request.drive);
  if (!drive) return;
  int index = FindWantedMedium(*drive, machine_.dos, request);
  if (index >= 0 && index != drive->inDrive) {
    machine_.drives.Insert(request.drive, index);
    machine_.log().DiskChanged(request.drive, DiskHow::kAuto);
  }
}

std::string WebPresenter::RecordedStatus() {
  return recorder_.WantsStatus() ? StatusLineNow(machine_) : std::string();
}

bool WebPresenter::Apply(const WebEvent& event) {
  switch (event.kind) {
    case WebEventKind::kKey:
      recorder_.Typed(KeyToken(event.value));
      machine_.keyboard.Type(event.value);
      return true;
    case WebEventKind::kBreak:
      machine_.keyboard.CtrlBreak();
      return true;
    case WebEventKind::kMenuItem: {
      std::vector<DiskMenuItem> items = DiskMenuItems(machine_.drives, event.drive);
      if (event.value >= items.size()) return false;
      std::string error;
      if (!ApplyDiskMenuItem(machine_.drives, event.drive, items[event.value], &error))
        std::fprintf(stderr, "tarninst: %s\n", error.c_str());
      return false;
    }
    case WebEventKind::kNextMedia:
      CycleMedia(machine_.drives);
      return false;
    case WebEventKind::kAutoDisks:
      autoDisks_ = event.value != 0;
      InsertWantedDisk();
      return false;
    case WebEventKind::kStop:
      // The page ends the run as SIGTERM ends a terminal's: the media written,
      // the final screen kept, the status 128 + 15.
      machine_.log().Message("ended by the page");
      Terminate(kExitSignalBase + SIGTERM);
  }
  return false;
}

void WebPresenter::WaitForKey() {
  InsertWantedDisk();
  recorder_.AtKeyWait(machine_.video, RecordedStatus(), ShownWantedDisk(machine_));
  bool atWait = true;
  for (;;) {
    screen_.Publish(atWait);
    recorder_.Shown(machine_.video, RecordedStatus());
    atWait = false;
    if (Apply(UnpackWebEvent(JsNextEvent()))) return;
  }
}

void WebPresenter::Tick() {
  if (!finished_ && screen_.PublishIfDue()) recorder_.Shown(machine_.video, RecordedStatus());
}

void WebPresenter::Finish(int) {
  if (finished_) return;
  finished_ = true;
  recorder_.AtExit(machine_.video, RecordedStatus());
  screen_.Publish(false);
}

}  // namespace machine
