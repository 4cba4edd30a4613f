#include "machine/frontend/web_presenter.h"

#include <emscripten.h>

#include <cstdio>

#include "machine/exit_status.h"
#include "machine/frontend/disk_menu.h"
#include "machine/frontend/key_recorder.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/script_presenter.h"
#include "machine/frontend/web_events.h"
#include "machine/machine.h"
#include "machine/report/run_log.h"

namespace machine {
namespace {

// The program sleeps here until the page has something for it; Asyncify
// unwinds the wasm stack meanwhile and winds it up again with the answer.
EM_ASYNC_JS(uint32_t, JsNextEvent, (), { return await Module.tarnNextEvent(); });

// Under node no page gives events: a run without --keys has no keyboard there.
EM_JS(int, JsHasPage, (), { return Module.tarnNextEvent ? 1 : 0; });

}  // namespace

WebPresenter::WebPresenter(Machine& machine)
    : machine_(machine), recorder_(machine.config), screen_(machine) {
  autoDisks_ = machine.config.autoDisks;
}

std::unique_ptr<WebPresenter> WebPresenter::Make(Machine& machine, std::string* error) {
  if (!JsHasPage()) {
    *error = "standard input and output are not a terminal; give --keys FILE for an unattended run";
    return nullptr;
  }
  std::unique_ptr<WebPresenter> p(new WebPresenter(machine));
  if (!p->recorder_.Prepare(error)) return nullptr;
  return p;
}

void WebPresenter::InsertWantedDisk() {
  const DiskRequest& request = machine_.wantedDisk;
  if (!autoDisks_ || request.kind == DiskWant::kNone) return;
  FloppyDrive* drive = machine_.drives.Floppy(request.drive);
  if (!drive) return;
  int index = FindWantedMedium(*drive, machine_.dos, request);
  if (index >= 0 && index != drive->inDrive) {
    machine_.drives.Insert(request.drive, index);
    TheRunLog().DiskChanged(request.drive, DiskHow::kAuto);
  }
}

bool WebPresenter::Apply(const WebEvent& event) {
  switch (event.kind) {
    case WebEventKind::kKey:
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
      TheRunLog().Message("ended by the page");
      Terminate(kExitSignalBase + 15);
  }
  return false;
}

void WebPresenter::WaitForKey() {
  InsertWantedDisk();
  recorder_.AtKeyWait(machine_.video);
  bool atWait = true;
  for (;;) {
    screen_.Publish(atWait);
    atWait = false;
    if (Apply(UnpackWebEvent(JsNextEvent()))) return;
  }
}

void WebPresenter::Tick() {
  if (!finished_) screen_.PublishIfDue();
}

void WebPresenter::Finish(int) {
  if (finished_) return;
  finished_ = true;
  recorder_.AtExit(machine_.video);
  screen_.Publish(false);
  if (!recorder_.Problem().empty())
    std::fprintf(stderr, "tarninst: %s\n", recorder_.Problem().c_str());
}

void PrintFinalScreen(const Video& video) {
  std::string text = ScreenText(video, false);
  while (text.size() >= 2 && text[text.size() - 2] == '\n') text.pop_back();
  if (text != "\n") std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// The page's presenters: a key script when --keys is given, else the page.
std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error) {
  std::unique_ptr<Presenter> p;
  if (!machine.config.keysFile.empty())
    p = ScriptPresenter::Make(machine, error);
  else
    p = WebPresenter::Make(machine, error);
  if (!p || machine.config.recordKeysFile.empty()) return p;
  std::unique_ptr<KeyRecorder> recorder =
      KeyRecorder::Open(machine, machine.config.recordKeysFile, error);
  if (!recorder) return nullptr;
  return std::make_unique<RecordingPresenter>(machine, std::move(p), std::move(recorder));
}

}  // namespace machine
