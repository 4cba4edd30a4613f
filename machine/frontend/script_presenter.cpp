/*
 * Runs a program from a parsed list of script actions instead of a person at the keyboard. Before
 * the run, each disk change is resolved to a box index, so a wrong name is reported before the
 * program starts. At every key wait the screen is recorded, then actions are taken from a shared
 * position until one types a key; a failed expectation or an exhausted list ends the run. At the
 * end, the expectations still due are checked against the last screen, and messages are printed
 * below it.
 */
#include "machine/frontend/script_presenter.h"

#include <unistd.h>

#include <cstdio>

#include "machine/exit_status.h"
#include "machine/frontend/key_recorder.h"
#include "machine/frontend/key_script_file.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/status_line.h"
#include "machine/host/local_time.h"
#include "machine/machine.h"
#include "machine/report/run_log.h"
#include "machine/run_signals.h"
#include "machine/text.h"

namespace machine {
namespace {

// Six digits at most keep std::stoi within int; a longer run of digits, like an empty text, is not
// a number here and is looked up as a name.
bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

ScriptPresenter::ScriptPresenter(Machine& machine, std::string name, std::vector<KeyAction> actions)
    : machine_(machine),
      name_(std::move(name)),
      actions_(std::move(actions)),
      media_(actions_.size(), -1),
      recorder_(machine.config, machine.clock(), machine.outputs) {}

std::unique_ptr<ScriptPresenter> ScriptPresenter::Make(Machine& machine, std::string* error) {
  const std::string& file = machine.config.keysFile;
  std::string text;
  if (!KeyScriptText(machine.config, &text, error)) return nullptr;
  return FromText(machine, KeyScriptName(file), text, error);
}

std::unique_ptr<ScriptPresenter> ScriptPresenter::FromText(Machine& machine,
                                                           const std::string& name,
                                                           const std::string& text,
                                                           std::string* error) {
  std::vector<KeyAction> actions;
  KeyScriptError bad;
  if (!ParseKeyScript(text, &actions, &bad)) {
    *error = name + ":" + std::to_string(bad.line) + ": " + bad.message;
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<ScriptPresenter> p(new ScriptPresenter(machine, name, std::move(actions)));
  if (!p->Check(error)) return nullptr;
  return p;
}

// Tries the text as a box number, then as the exact path given for a medium, then as a bare file
// name. An eject needs only the drive to exist; its 0 just tells Check that nothing is wrong.
int ScriptPresenter::ResolveMedium(const KeyAction& a, std::string* error) const {
  const FloppyDrive* drive = machine_.drives.Floppy(a.drive);
  std::string where = name_ + ":" + std::to_string(a.line) + ": ";
  if (!drive) {
    *error = where + "drive " + a.drive + ": is not a floppy drive";
    return -1;
  }
  if (a.kind == KeyAction::Kind::kEject) return 0;
  int count = int(drive->box.size());
  if (AllDigits(a.text)) {
    // Scripts count from 1: in a box of three, "2" gives index 1, while "0" and "4" are errors. A
    // number is not tried as a file name afterwards.
    int n = std::stoi(a.text);
    if (n >= 1 && n <= count) return n - 1;
    *error = where + "drive " + a.drive + ": has " + std::to_string(count) +
             " media in its box, not " + a.text;
    return -1;
  }
  // An exact path is unambiguous, so it goes ahead of the base names and the first match is taken.
  for (int i = 0; i < count; ++i)
    if (drive->box[size_t(i)].mediumArg.path == a.text) return i;
  int found = -1;
  for (int i = 0; i < count; ++i) {
    // Two media may share a base name in different directories; that is an error rather than a
    // silent choice of the first.
    if (HostBaseName(drive->box[size_t(i)].mediumArg.path) != a.text) continue;
    if (found >= 0) {
      *error = where + "more than one medium of drive " + a.drive + ": is called " + a.text;
      return -1;
    }
    found = i;
  }
  if (found < 0) *error = where + "drive " + a.drive + ": has no medium " + a.text + " in its box";
  return found;
}

bool ScriptPresenter::Check(std::string* error) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    const KeyAction& a = actions_[i];
    if (a.kind != KeyAction::Kind::kInsert && a.kind != KeyAction::Kind::kEject) continue;
    media_[i] = ResolveMedium(a, error);
    if (media_[i] < 0) return false;
  }
  // The recorder comes after the script's checks, so a script with a wrong drive or medium creates
  // no screen directory or recording. The live screen starts last, when nothing else can fail any
  // more.
  if (!recorder_.Prepare(error)) return false;
  return !machine_.config.show ||
         live_.Start(!machine_.config.noColor, machine_.config.statusLine, error);
}

void ScriptPresenter::Fail(int status, const std::string& message) {
  // Said at the end, below the final screen that a terminal is left with.
  failure_ = message;
  machine_.log().Message(message);
  Terminate(status);
}

// Terminates with kExitSignalBase plus the signal number; without a pending signal it returns at
// once.
void ScriptPresenter::CheckEnding() {
  int sig = run_signals::Ending();
  if (!sig) return;
  machine_.log().Message(std::string("ended by ") + run_signals::Name(sig));
  Terminate(kExitSignalBase + sig);
}

// Returns only after one key has been typed. Disk changes and expectations ahead of that key are
// handled in the same wait: expect, insert, key takes all three, and the screen was recorded
// before any of them.
void ScriptPresenter::WaitForKey() {
  CheckEnding();
  const MachineConfig& config = machine_.config;
  std::string status = config.show || recorder_.WantsStatus() ? StatusLineNow(machine_) : "";
  recorder_.AtKeyWait(machine_.video, status, ShownWantedDisk(machine_));
  live_.Draw(machine_.video, status);
  while (next_ < actions_.size()) {
    const KeyAction& a = actions_[next_];
    int medium = media_[next_];
    // The position moves on before the action runs, because Finish starts from it: an expectation
    // that fails here is not checked a second time there.
    ++next_;
    switch (a.kind) {
      case KeyAction::Kind::kKey:
        // The delay comes before the key is recorded and typed, so a signal during it ends the run
        // with the key neither recorded nor sent.
        KeyDelay();
        recorder_.Typed(KeyToken(a.key));
        machine_.keyboard.Type(a.key);
        return;
      case KeyAction::Kind::kCtrlBreak:
        KeyDelay();
        recorder_.Typed("Ctrl-Break");
        machine_.keyboard.CtrlBreak();
        return;
      case KeyAction::Kind::kInsert:
        machine_.drives.Insert(a.drive, medium);
        machine_.log().DiskChanged(a.drive, DiskHow::kScript);
        break;
      case KeyAction::Kind::kEject:
        machine_.drives.Eject(a.drive);
        machine_.log().DiskChanged(a.drive, DiskHow::kScript);
        break;
      case KeyAction::Kind::kExpect:
        if (ScreenText(machine_.video, false).find(a.text) == std::string::npos) {
          // The screen follows the message, for a log to show what was there.
          std::string shown = ScreenText(machine_.video, false);
          if (!shown.empty() && shown.back() == '\n') shown.pop_back();
          // Fail does not return, so the break below is reached only when the text was found.
          Fail(kExitExpectFailed, name_ + ":" + std::to_string(a.line) +
                                      ": the screen does not show \"" + a.text + "\"\n" + shown);
        }
        break;
    }
  }
  std::string why = name_ + ": the key script ran out while the program waits for a key";
  // A prompt that repeats for want of a label a directory medium cannot have.
  MissingLabel missing = FindMissingLabel(machine_);
  if (missing.drive)
    why += std::string("; it asks for the disk labelled ") + missing.label + " and drive " +
           missing.drive + ": holds a directory without a volume label: give -" +
           missing.boxOption + " " + missing.path + ",label=" + missing.label;
  Fail(kExitKeysExhausted, why);
}

// The delay is slept in short steps, so that a signal ends it soon.
void ScriptPresenter::KeyDelay() {
  auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(machine_.config.keyDelayMs);
  // A delay of 50 ms sleeps about 20, 20 and 10. With a delay of 0 the loop is skipped, and the
  // check after it still looks for a signal.
  while (std::chrono::steady_clock::now() < until) {
    CheckEnding();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    host::SleepMs(int(std::min<int64_t>(left.count(), 20)));
  }
  CheckEnding();
}

void ScriptPresenter::StopShowing() {
  if (!live_.Active()) return;
  // One last draw, since the screen may have changed after the latest one.
  live_.Draw(machine_.video, StatusLineNow(machine_));
  live_.Stop();
}

void ScriptPresenter::Tick() {
  CheckEnding();
  if (live_.Due()) live_.Draw(machine_.video, StatusLineNow(machine_));
}

void ScriptPresenter::Finish(int) {
  // Recording comes first, while the live screen may still be running; text goes to the terminal
  // only once that has stopped.
  recorder_.AtExit(machine_.video, recorder_.WantsStatus() ? StatusLineNow(machine_) : "");
  StopShowing();
  // Expectations after the last key the program read are checked against the
  // final screen, so that a script cannot end on an unchecked one.
  for (size_t i = next_; i < actions_.size(); ++i) {
    const KeyAction& a = actions_[i];
    // Stops at the first key the program never asked for. With expect A, eject, expect B, key,
    // expect C left, A and B are checked, the eject is passed over and C is not reached.
    if (a.kind == KeyAction::Kind::kKey || a.kind == KeyAction::Kind::kCtrlBreak) break;
    if (a.kind == KeyAction::Kind::kExpect &&
        ScreenText(machine_.video, false).find(a.text) == std::string::npos) {
      std::fprintf(stderr, "tarninst: %s:%d: the final screen does not show \"%s\"\n",
                   name_.c_str(), a.line, a.text.c_str());
      machine_.log().Message(name_ + ":" + std::to_string(a.line) +
                             ": the final screen does not show \"" + a.text + "\"");
      // Outcome turns this into the exit status. The loop goes on, so each failing expectation
      // gets its own message.
      finalExpectFailed_ = true;
    }
  }
  // The screen that failed the expectations, for a log to show.
  if (finalExpectFailed_) std::fputs(ScreenText(machine_.video, false).c_str(), stderr);
  // Started from a terminal, the run leaves its final screen there too.
  if (isatty(STDOUT_FILENO)) PrintFinalScreen(machine_.video);
  // stdout is buffered and stderr is not; without the flush the failure could appear above the
  // screen it belongs under.
  std::fflush(stdout);
  // Put, not printed: a run that ends at its first prompt, as most unattended
  // checks do, then never loads the C library's formatting code.
  if (!failure_.empty()) std::fputs(("tarninst: " + failure_ + "\n").c_str(), stderr);
}

}  // namespace machine
