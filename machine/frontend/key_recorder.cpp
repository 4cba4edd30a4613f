/*
 * Writes a live run out as key script lines. RecordingPresenter registers the recorder with the
 * keyboard and the run log, whose callbacks append to one output file, and passes the presenting
 * itself to the inner presenter. Before a key, a break at a wait and the end of the run, the
 * screen is compared with lastScreen_ and an expect line is written if it changed and holds usable
 * text. Finish commits the file before the inner presenter finishes.
 */
#include "machine/frontend/key_recorder.h"

#include <cstdio>
#include <vector>

#include "machine/bios/pc_keys.h"
#include "machine/cp437.h"
#include "machine/frontend/screen_file.h"
#include "machine/machine.h"

namespace machine {
namespace {

constexpr const char* kNames[] = {
    "Enter", "Esc",  "Tab",  "Backspace", "Up",  "Down",      "Left",     "Right",  "Home",
    "End",   "PgUp", "PgDn", "Ins",       "Del", "Ctrl-Home", "Ctrl-End", "Ctrl-C",
};

std::string BaseName(const std::string& path) {
  // Trailing slashes go first, so "disks/a/" gives "a"; a lone "/" gives an empty name, which
  // PlainToken refuses.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// A name a script can give as one bare token.
bool PlainToken(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // In a script a blank or '#' ends a bare token, and a quote inside one is an error.
    if (u <= 0x20 || u >= 0x7F || c == '"' || c == '#') return false;
  }
  return true;
}

// How an insert names medium index of the box: its file name when that is
// unique and plain, else its position.
std::string MediumName(const FloppyDrive& drive, int index) {
  std::string name = BaseName(drive.box[size_t(index)].mediumArg.path);
  int same = 0;
  for (const BoxMedium& b : drive.box)
    if (BaseName(b.mediumArg.path) == name) ++same;
  // A file called "2" would read as a position, so names made only of digits are replaced by the
  // position, counted from 1.
  bool digits = name.find_first_not_of("0123456789") == std::string::npos;
  if (same == 1 && PlainToken(name) && !digits) return name;
  return std::to_string(index + 1);
}

// The runs of plain ASCII of a row, blanks trimmed.
std::vector<std::string> Segments(const std::string& row) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    size_t a = cur.find_first_not_of(' ');
    size_t b = cur.find_last_not_of(' ');
    if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
    cur.clear();
  };
  for (char c : row) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '"')
      cur += c;
    else
      flush();
  }
  // The last run has no character after it to end it.
  flush();
  return out;
}

}  // namespace

std::string KeyToken(uint16_t key) {
  // Works by trial: each candidate is mapped forward to its key code and compared with key, names
  // first.
  for (const char* name : kNames)
    if (NamedKey(name) == key) return name;
  for (int n = 1; n <= 12; ++n)
    if (FunctionKey(n) == key) return "F" + std::to_string(n);
  for (char c = 'A'; c <= 'Z'; ++c)
    if (AltKey(c) == key) return std::string("Alt-") + c;
  char c = char(key & 0xFF);
  unsigned char u = static_cast<unsigned char>(c);
  // Bare, a space would separate tokens and '#' would start a comment, so these two are quoted.
  if (u == ' ' && KeyForChar(' ') == key) return "\" \"";
  if (u == '#' && KeyForChar('#') == key) return "\"#\"";
  if (u > 0x20 && u < 0x7F && c != '"' && KeyForChar(c) == key) return std::string(1, c);
  // Codes with a zero high byte and a low byte from 80h up are taken as code page 437 characters:
  // 0082h is "é", accepted only if KeyForCodePoint maps it back to 0082h.
  if (u >= 0x80 && (key >> 8) == 0) {
    char32_t cp = Cp437ToUnicode(u);
    if (KeyForCodePoint(cp) == key) {
      std::string text = "\"";
      AppendUtf8(&text, cp);
      return text + "\"";
    }
  }
  return {};
}

std::string ExpectText(const std::string& screen, const std::string& previous) {
  if (screen == previous) return {};
  std::string best, bestNew;
  // A line break ends a segment, so the rows need no splitting first.
  for (const std::string& s : Segments(screen)) {
    // The strict comparison keeps the topmost of equally long segments. The search below covers
    // the whole previous screen, so text that merely moved to another row is not new.
    if (s.size() > best.size()) best = s;
    if (s.size() > bestNew.size() && previous.find(s) == std::string::npos) bestNew = s;
  }
  return bestNew.empty() ? best : bestNew;
}

std::unique_ptr<KeyRecorder> KeyRecorder::Open(Machine& machine, const std::string& path,
                                               std::string* error) {
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<KeyRecorder> r(new KeyRecorder(machine));
  OutputResult opened = r->file_.Open(path, "the key script");
  if (!opened.ok()) {
    *error = opened.message();
    return nullptr;
  }
  r->Line("# a run of tarninst, recorded with --record-keys; replay it with --keys");
  return r;
}

void KeyRecorder::Line(const std::string& text) { file_.Write(text + "\n"); }

void KeyRecorder::Expect() {
  std::string screen = ScreenText(machine_.video, false);
  std::string text = ExpectText(screen, lastScreen_);
  // Remembered even when no line is written, so the next comparison is with the screen last looked
  // at.
  lastScreen_ = screen;
  if (!text.empty()) Line("expect \"" + text + "\"");
}

void KeyRecorder::KeyTaken(uint16_t key) {
  // The expect comes first because it describes the screen on which the program took this key.
  Expect();
  std::string token = KeyToken(key);
  if (token.empty()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", key);
    Line(std::string("# key ") + hex + "h has no token in a key script");
    return;
  }
  Line(token);
}

void KeyRecorder::BreakTyped(bool atWait) {
  if (atWait) Expect();
  Line("Ctrl-Break");
}

void KeyRecorder::DiskChanged(char drive, DiskHow how) {
  // A replay with --auto-disks makes the machine's own changes again.
  if (how == DiskHow::kAuto) return;
  const FloppyDrive* f = machine_.drives.Floppy(drive);
  if (!f) return;
  // An index outside the box means an empty drive, recorded as an eject.
  if (f->inDrive < 0 || f->inDrive >= int(f->box.size())) {
    Line(std::string("eject ") + drive + ":");
    return;
  }
  const MediumArg& arg = f->box[size_t(f->inDrive)].mediumArg;
  // Such a disk is in the box only because of this run, so the comment tells the user which option
  // supplies it for a replay; the insert line follows all the same.
  if (machine_.log().MadeInRun(arg.path))
    Line("# a new disk of the disk menu: give -" + std::string(1, drive) + " " + arg.path +
         " to replay");
  else if (machine_.log().TypedInRun(arg.path))
    Line("# a disk put in by its path in the disk menu: give -" + std::string(1, drive) + " " +
         arg.path + " to replay");
  Line(std::string("insert ") + drive + ": " + MediumName(*f, f->inDrive));
}

void KeyRecorder::Finished() {
  if (!file_.IsOpen()) return;
  Expect();
  machine_.outputs.Note(file_.Commit());
}

RecordingPresenter::RecordingPresenter(Machine& machine, std::unique_ptr<Presenter> inner,
                                       std::unique_ptr<KeyRecorder> recorder)
    : machine_(machine), inner_(std::move(inner)), recorder_(std::move(recorder)) {
  machine_.keyboard.SetListener(recorder_.get());
  // Both listeners refer to the recorder by raw pointer while recorder_ owns it.
  KeyRecorder* r = recorder_.get();
  machine_.log().SetDiskListener([r](char drive, DiskHow how) { r->DiskChanged(drive, how); });
}

RecordingPresenter::~RecordingPresenter() {
  // Cleared before the members are destroyed, or a later key or disk change would reach a dead
  // recorder.
  machine_.keyboard.SetListener(nullptr);
  machine_.log().SetDiskListener(nullptr);
}

void RecordingPresenter::Finish(int status) {
  recorder_->Finished();
  inner_->Finish(status);
}

}  // namespace machine
