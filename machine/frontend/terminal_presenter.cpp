#include "machine/frontend/terminal_presenter.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "machine/exit_status.h"
#include "machine/frontend/disk_dialogs.h"
#include "machine/frontend/disk_menu.h"
#include "machine/frontend/key_recorder.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_recorder.h"
#include "machine/frontend/screenshot.h"
#include "machine/frontend/status_line.h"
#include "machine/frontend/terminal_input.h"
#include "machine/frontend/terminal_screen.h"
#include "machine/frontend/terminal_signals.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/report/run_log.h"
#include "machine/run_signals.h"

namespace machine {
namespace {

constexpr auto kTickInterval = std::chrono::milliseconds(50);
constexpr int kWaitPollMs = 100;
// A hidden status line stays this long after each F11; a held key repeats
// sooner (after the first repeat's delay), so it shows for as long as it is held.
constexpr auto kStatusHold = std::chrono::milliseconds(800);

}  // namespace

struct TerminalPresenter::Impl {
  Impl(Machine& m, bool utf8Input)
      : machine(m),
        recorder(m.config, m.clock(), m.outputs),
        input(utf8Input),
        dialogs(m, screen, input, [this] { Backdrop(); }) {}

  Machine& machine;
  ScreenRecorder recorder;
  TerminalScreen screen;
  TerminalInput input;
  DiskDialogs dialogs;
  bool active = false;
  bool finished = false;
  MachineStatus status;
  std::string notice;  // shown instead of the status line until the next key
  std::chrono::steady_clock::time_point lastDraw;
  std::chrono::steady_clock::time_point statusHeldUntil;  // F11 shows a hidden status line
  bool menuOpen = false;

  void Start() {
    if (active) return;
    active = true;
    terminal_signals::SetScreenUp(true);
    screen.Invalidate();
  }

  void RefreshDrives() { status = GatherStatus(machine); }

  std::string StatusText(int width) {
    if (!notice.empty()) return notice;
    MachineStatus now = status;
    now.wantedDisk = ShownWantedDisk(machine);
    if (now.wantedDisk.empty()) now.missingLabel = {};
    now.bytesCopied = machine.dos.BytesWritten();
    return StatusLineText(now, width);
  }
  std::string StatusText() { return StatusText(screen.Columns()); }
  // The status line as the screen files have it, 80 columns under the screen.
  std::string RecordedStatus() {
    return recorder.WantsStatus() ? StatusText(AnsiScreenUpdater::kCols) : std::string();
  }

  bool StatusHeld() const { return std::chrono::steady_clock::now() < statusHeldUntil; }

  void Render() {
    Start();
    // A hidden status line shows for the disk menu, F11 and a notice.
    screen.SetStatusOver(menuOpen || StatusHeld() || !notice.empty());
    std::string text = StatusText();
    screen.Render(machine.video, text);
    recorder.Shown(machine.video, text);
    lastDraw = std::chrono::steady_clock::now();
  }

  // The PC screen under the disk menu's boxes.
  void Backdrop() {
    screen.Repaint();
    screen.DrawCells(machine.video.Cells(), machine.video.Columns());
    screen.DrawStatus(StatusText());
  }

  // The run is asked to end (SIGTERM, SIGHUP, the terminal gone): it ends as
  // after the program's own exit, the media written and the final screen
  // shown, with 128 and the signal's number.
  [[noreturn]] void End() {
    int sig = terminal_signals::Termination();
    if (!sig) sig = SIGHUP;
    machine.log().Message(std::string("ended by ") + run_signals::Name(sig));
    Terminate(kExitSignalBase + sig);
  }

  // One key event: typed into the BIOS buffer, or the machine's own; true
  // when a key reached the program.
  bool Dispatch(TerminalInput::Status in, const KeyEvent& event) {
    switch (in) {
      case TerminalInput::Status::kKey:
        // While the screen cannot be shown only Ctrl-C reaches the program,
        // so that it can still be stopped as at any prompt.
        if (screen.TooSmall() && !(event.kind == KeyEvent::Kind::kKey && event.key == kKeyCtrlC))
          return false;
        if (event.kind == KeyEvent::Kind::kKey && event.key == kKeyF11 && !screen.StatusBelow()) {
          statusHeldUntil = std::chrono::steady_clock::now() + kStatusHold;
          Render();
          return false;
        }
        if (event.kind == KeyEvent::Kind::kKey) {
          notice.clear();
          recorder.Typed(KeyToken(event.key));
          machine.keyboard.Type(event.key);
          return true;
        }
        if (event.kind == KeyEvent::Kind::kScreenshot) {
          Screenshot();
        } else if (event.kind == KeyEvent::Kind::kDiskMenu) {
          RefreshDrives();
          menuOpen = true;
          screen.SetStatusOver(true);
          dialogs.Run();
          menuOpen = false;
          screen.Repaint();
          if (dialogs.ScreenshotChosen()) Screenshot();
        } else {
          // Every drive with several media gets the next one of its box.
          CycleMedia(machine.drives);
        }
        RefreshDrives();
        Render();
        return false;
      case TerminalInput::Status::kResize:
        screen.Resize();
        Render();
        return false;
      case TerminalInput::Status::kEnd:
        End();
      case TerminalInput::Status::kNone:
        // A status line shown for F11 goes once the key is let go.
        if (statusHeldUntil != std::chrono::steady_clock::time_point() && !StatusHeld()) {
          statusHeldUntil = {};
          Render();
        }
        return false;
      case TerminalInput::Status::kBreak:
        return false;
    }
    return false;
  }

  // The PC screen into tarninst-N.png and .txt here; the status line names
  // the file until the next key.
  void Screenshot() {
    std::string shown;
    bool saved = TakeScreenshot(machine.video, PictureOptionsOf(machine.config), ".", &shown);
    if (!saved) machine.outputs.Note(OutputResult::Failed(shown));
    notice = ShownHostName(saved ? "Screen saved as " + shown : shown);
  }

  bool TakeBreak() {
    if (!terminal_signals::TakeBreak()) return false;
    machine.keyboard.CtrlBreak();
    return true;
  }

  void Stop() {
    screen.Close();
    active = false;
    terminal_signals::Restore();
  }
};

TerminalPresenter::TerminalPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalPresenter::~TerminalPresenter() {
  if (!impl_->finished) impl_->Stop();
}

std::unique_ptr<TerminalPresenter> TerminalPresenter::Make(Machine& machine, std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output are not a terminal; give --keys FILE for an unattended run";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(machine, true);
  if (!impl->recorder.Prepare(error)) return nullptr;
  if (!impl->screen.Open(machine.config, error)) return nullptr;
  impl->input = TerminalInput(impl->screen.Utf8Input());
  terminal_signals::Install(impl->screen.ResetSequence());
  return std::unique_ptr<TerminalPresenter>(new TerminalPresenter(std::move(impl)));
}

void TerminalPresenter::WaitForKey() {
  Impl& t = *impl_;
  t.RefreshDrives();
  t.recorder.AtKeyWait(t.machine.video, t.RecordedStatus(), ShownWantedDisk(t.machine));
  t.Render();
  for (;;) {
    if (t.TakeBreak()) return;
    KeyEvent event;
    if (t.Dispatch(t.input.Next(kWaitPollMs, &event), event)) return;
  }
}

void TerminalPresenter::Tick() {
  Impl& t = *impl_;
  if (t.finished || std::chrono::steady_clock::now() - t.lastDraw < kTickInterval) return;
  t.Render();
  // Keys typed while the program works go into the BIOS buffer, as type-ahead.
  for (;;) {
    KeyEvent event;
    TerminalInput::Status in = t.input.Next(0, &event);
    if (in == TerminalInput::Status::kNone || in == TerminalInput::Status::kBreak) break;
    t.Dispatch(in, event);
  }
  t.TakeBreak();
}

void TerminalPresenter::Beep() { impl_->screen.Beep(); }

void TerminalPresenter::Finish(int) {
  Impl& t = *impl_;
  if (t.finished) return;
  t.finished = true;
  t.recorder.AtExit(t.machine.video, t.RecordedStatus());
  t.Stop();
  // The final screen stays readable in the terminal, as on the PC.
  PrintFinalScreen(t.machine.video);
}

std::unique_ptr<Presenter> MakeInteractivePresenter(Machine& machine, std::string* error) {
  return TerminalPresenter::Make(machine, error);
}

}  // namespace machine
