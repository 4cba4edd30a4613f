/*
 * Shows the disk menus as boxes over the PC screen and applies what is chosen to the machine's
 * drives. Run picks a drive and hands over to DriveMenu, which may ask for more through
 * ChooseFormat or AskPath. Choose is the list dialog beneath them all except AskPath, which has
 * its own loop for typed text. Both loops redraw the backdrop and box on each round, then wait
 * briefly for a key. closed_ tells the callers to leave altogether, where a plain Esc in an inner
 * dialog only goes one step back.
 */
#include "machine/frontend/disk_dialogs.h"

#include <algorithm>
#include <cctype>

#include "machine/bios/pc_keys.h"
#include "machine/cp437.h"
#include "machine/frontend/disk_menu.h"
#include "machine/frontend/status_line.h"
#include "machine/frontend/terminal_input.h"
#include "machine/frontend/terminal_screen.h"
#include "machine/frontend/utf8.h"
#include "machine/machine.h"
#include "machine/media/floppy_format.h"

namespace machine {
namespace {

// Also the longest time the backdrop stays undrawn while no key comes.
constexpr int kWaitPollMs = 100;
constexpr uint8_t kBoxAttr = 0x70;
constexpr uint8_t kSelectedAttr = 0x1F;

// Characters outside ASCII give 0, which Choose passes over.
char Upper(char32_t c) { return c < 0x80 ? char(std::toupper(int(c))) : 0; }

// A box centred over the PC screen.
struct Box {
  int top, left, height, width;
};

Box CentredBox(int height, int width) {
  // Only the width is cut to fit; the height is the caller's to limit.
  width = std::min(width, TerminalScreen::kCols - 4);
  return {std::max(0, (TerminalScreen::kRows - height) / 2), (TerminalScreen::kCols - width) / 2,
          height, width};
}

// The keys among picks that choose one of n lines, as a range when they are
// consecutive digits ("1-3") or else one by one ("A/B").
std::string PickKeys(const std::string& picks, size_t n) {
  // Blanks in picks only hold a line's place, so they are left out of the text.
  std::string keys;
  for (size_t i = 0; i < picks.size() && i < n; ++i)
    if (picks[i] != ' ') keys += picks[i];
  if (keys.size() < 2) return keys;
  // Only a digit can start a range: "123" becomes "1-3", while "124" breaks at the 4 and becomes
  // "1/2/4".
  bool range = std::isdigit(static_cast<unsigned char>(keys.front()));
  for (size_t i = 1; i < keys.size(); ++i) range = range && keys[i] == keys[i - 1] + 1;
  if (range) return std::string(1, keys.front()) + "-" + keys.back();
  std::string out;
  for (char c : keys) out += (out.empty() ? "" : "/") + std::string(1, c);
  return out;
}

// The line under a list that names its keys.
std::string KeysLine(const std::string& picks, size_t n, const std::string& drives,
                     const char* escape) {
  // Picks "12" for two lines and drives "B" end as "Enter, 1-2: choose  B: drive B:  " and then
  // the escape text.
  std::string line = "\u2191\u2193 Home End: move  Enter";
  std::string keys = PickKeys(picks, n);
  if (!keys.empty()) line += ", " + keys;
  line += ": choose  ";
  for (char d : drives) line += std::string(1, d) + ": drive " + d + ":  ";
  return line + escape;
}

}  // namespace

DiskDialogs::DiskDialogs(Machine& machine, TerminalScreen& screen, TerminalInput& input,
                         std::function<void()> backdrop)
    : machine_(machine), screen_(screen), input_(input), backdrop_(std::move(backdrop)) {}

// The character at position i of keys chooses line i; a letter in drives returns that drive with
// index -1. Esc and a closed menu both return an empty Choice, and only closed_ tells them apart.
// A null escape leaves out the help line, though Esc still works.
DiskDialogs::Choice DiskDialogs::Choose(const std::string& title,
                                        const std::vector<std::string>& lines, int selected,
                                        const std::string& keys, const std::string& drives,
                                        const char* escape) {
  std::vector<std::u32string> shown;
  // The title goes in blanks on the top border, two columns in.
  size_t width = ShownCharacters(title).size() + 6;
  for (const std::string& l : lines) {
    shown.push_back(ShownCharacters(l));
    width = std::max(width, shown.back().size() + 4);
  }
  std::u32string help;
  if (escape) {
    help = ShownCharacters(KeysLine(keys, lines.size(), drives, escape));
    width = std::max(width, help.size() + 4);
  }
  // The help line and the blank row above it.
  int helpRows = escape ? 2 : 0;
  // A list longer than the screen has room for scrolls under the cursor.
  int visible = std::max(1, std::min(int(lines.size()), TerminalScreen::kRows - 4 - helpRows));
  int first = 0;
  // The 4 rows are the two borders and a blank inside each.
  Box box = CentredBox(visible + 4 + helpRows, int(width));
  // A border column and a blank on either side: a box 40 wide holds 36 characters.
  size_t inner = size_t(box.width - 4);
  for (;;) {
    first = std::clamp(first, std::max(0, selected - visible + 1), std::max(0, selected));
    backdrop_();
    screen_.Frame(box.top, box.left, box.height, box.width, kBoxAttr);
    std::u32string heading = ShownCharacters(" " + title + " ");
    screen_.PutText(box.top, box.left + 2, heading.substr(0, inner), kBoxAttr);
    for (int i = first; i < first + visible && i < int(shown.size()); ++i) {
      std::u32string row = shown[size_t(i)];
      // Pads or cuts to the full width, so the selection shows as an unbroken bar.
      row.resize(inner, U' ');
      screen_.PutText(box.top + 2 + i - first, box.left + 2, row,
                      i == selected ? kSelectedAttr : kBoxAttr);
    }
    if (escape) {
      std::u32string row = help;
      row.resize(inner, U' ');
      screen_.PutText(box.top + 3 + visible, box.left + 2, row, kBoxAttr);
    }
    screen_.Show(-1, -1);
    KeyEvent ev;
    TerminalInput::Status status = input_.Next(kWaitPollMs, &ev);
    if (status == TerminalInput::Status::kNone) continue;
    if (status != TerminalInput::Status::kKey || ev.kind == KeyEvent::Kind::kDiskMenu) {
      // A resize redraws everything from scratch; Ctrl-Break and the end leave the menu.
      if (status == TerminalInput::Status::kResize) screen_.Resize();
      closed_ = true;
      return {};
    }
    if (ev.kind != KeyEvent::Kind::kKey) continue;
    if (ev.key == kKeyUp && selected > 0) --selected;
    if (ev.key == kKeyDown && selected + 1 < int(lines.size())) ++selected;
    if (ev.key == kKeyHome) selected = 0;
    if (ev.key == kKeyEnd) selected = std::max(0, int(lines.size()) - 1);
    if (ev.key == kKeyEnter) return {selected, 0};
    if (ev.key == kKeyEsc) return {};
    char c = Upper(ev.text);
    if (c == 0) continue;
    size_t at = keys.find(c);
    // keys may be longer than the list: with four lines, 7 is found at position 6 and not taken.
    if (at != std::string::npos && at < lines.size()) return {int(at), 0};
    if (drives.find(c) != std::string::npos) return {-1, c};
  }
}

void DiskDialogs::Message(const std::string& text) {
  Choose("Disks", {text, "", "Press Enter"}, 2, "", "");
}

// The format of a new disk, the box's own first; false for Esc.
bool DiskDialogs::ChooseFormat(char letter, DiskMenuItem* item) {
  std::string offered = NewDiskFormat(machine_.drives, letter);
  std::vector<std::string> names;
  int selected = 0;
  for (const FloppyFormat& f : kFloppyFormats) {
    // If no format has the offered name, the first one stays selected.
    if (f.name == offered) selected = int(names.size());
    names.emplace_back(f.name);
  }
  Choice pick = Choose("New disk: format", names, selected, "123456789", "", "Esc: back");
  // Covers Esc and a closed menu alike; the caller looks at closed_ to tell which.
  if (pick.index < 0) return false;
  item->format = names[size_t(pick.index)];
  return true;
}

// Returns true only once a medium is inserted. A failed insert keeps the dialog open with the
// typed path, so it can be corrected.
bool DiskDialogs::AskPath(char letter) {
  std::u32string typed;
  std::string error;
  Box box = CentredBox(7, TerminalScreen::kCols - 4);
  int inner = box.width - 4;
  for (;;) {
    backdrop_();
    screen_.Frame(box.top, box.left, box.height, box.width, kBoxAttr);
    std::string title = std::string(" Drive ") + letter + ": insert an image file or directory ";
    screen_.PutText(box.top, box.left + 2, ShownCharacters(title), kBoxAttr);
    // The field shows the end of a path longer than itself.
    std::u32string field =
        typed.size() + 1 > size_t(inner) ? typed.substr(typed.size() + 1 - size_t(inner)) : typed;
    // Taken before the padding, which would put the cursor at the field's end. With 20 columns and
    // 25 characters typed, the field starts at 25 + 1 - 20 = 6 and shows 19, leaving the last
    // column for the cursor.
    size_t cursor = field.size();
    field.resize(size_t(inner), U' ');
    screen_.PutText(box.top + 2, box.left + 2, field, kSelectedAttr);
    std::u32string note = ShownCharacters(error.empty() ? "Enter: insert   Esc: back" : error);
    note.resize(size_t(inner), U' ');
    screen_.PutText(box.top + 4, box.left + 2, note.substr(0, size_t(inner)), kBoxAttr);
    screen_.Show(box.top + 2, box.left + 2 + int(cursor));
    KeyEvent ev;
    TerminalInput::Status status = input_.Next(kWaitPollMs, &ev);
    if (status == TerminalInput::Status::kNone) continue;
    if (status != TerminalInput::Status::kKey || ev.kind == KeyEvent::Kind::kDiskMenu) {
      if (status == TerminalInput::Status::kResize) screen_.Resize();
      closed_ = true;
      return false;
    }
    if (ev.kind != KeyEvent::Kind::kKey) continue;
    if (ev.key == kKeyEsc) return false;
    // typed holds whole characters, not bytes, so one step back removes one character.
    if (ev.key == kKeyBackspace && !typed.empty()) typed.pop_back();
    if (ev.key == kKeyEnter) {
      // The path in the terminal's own encoding, as the host names files.
      std::string path;
      for (char32_t c : typed) {
        if (screen_.Utf8Input())
          AppendUtf8(&path, c);
        else
          path += char(c);
      }
      if (InsertPathMedium(machine_.drives, letter, path, &error)) return true;
      // Skips the clearing of error below, so the reason stays on show until another key comes.
      continue;
    }
    // Control characters are kept out of the path.
    if (ev.text >= 0x20 && typed.size() < 4096) typed += ev.text;
    error.clear();
  }
}

// Returns the drive whose menu comes next, or 0 when the menus are done. The loop goes round again
// only when a dialog opened from here was left with Esc.
char DiskDialogs::DriveMenu(char letter, const std::string& drives) {
  for (;;) {
    std::vector<DiskMenuItem> items = DiskMenuItems(machine_.drives, letter);
    std::vector<std::string> lines;
    int current = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      lines.push_back((items[i].current ? "* " : "  ") + items[i].text);
      if (items[i].current) current = int(i);
    }
    // The two extra lines sit right after the items; the tests for items.size() and items.size() +
    // 1 below depend on this order.
    lines.push_back("  other image file or directory ...");
    lines.push_back("  save the screen (Alt-F12)");
    std::string keys;
    for (size_t i = 0; i < items.size() && i < 9; ++i)
      keys += items[i].kind == DiskMenuItem::Kind::kInsert ? char('1' + i) : ' ';
    std::string others = drives;
    // With drives "AB", the menu of A offers only B.
    others.erase(std::remove(others.begin(), others.end(), letter), others.end());
    Choice pick = Choose(std::string("Drive ") + letter + ":", lines, current, keys, others,
                         "Esc/F12: close");
    // Has to come before the index test, since a drive key returns index -1 as well.
    if (pick.drive != 0) return pick.drive;
    if (pick.index < 0) return 0;
    if (pick.index == int(items.size())) {
      if (AskPath(letter) || closed_) return 0;
      continue;
    }
    if (pick.index == int(items.size()) + 1) {
      // Nothing is saved here; the flag only records the request as the menu ends.
      screenshot_ = true;
      return 0;
    }
    // A copy, because ChooseFormat writes the chosen format into it.
    DiskMenuItem item = items[size_t(pick.index)];
    if (item.kind == DiskMenuItem::Kind::kNewDisk && !ChooseFormat(letter, &item)) {
      if (closed_) return 0;
      continue;
    }
    std::string error;
    // A failure is shown, and the menu then ends as it does after a success.
    if (!ApplyDiskMenuItem(machine_.drives, letter, item, &error)) Message(error);
    return 0;
  }
}

void DiskDialogs::Run() {
  std::string letters = machine_.drives.FloppyLetters();
  if (letters.empty()) return;
  // Both flags may be left over from an earlier run, and a stale closed_ would stop the loop below
  // before its first menu.
  closed_ = false;
  screenshot_ = false;
  char next = letters[0];
  if (letters.size() > 1) {
    std::vector<std::string> lines;
    MachineStatus status = GatherStatus(machine_);
    for (char l : letters) {
      // The bare letter stands if the status has no entry for the drive.
      std::string line(1, l);
      for (const DriveStatus& d : status.drives)
        if (d.letter == l) line = DriveStatusText(d);
      lines.push_back(line);
    }
    // The letters double as the keys, so position and line agree: with "AB", B gives index 1 and
    // next becomes B.
    Choice pick = Choose("Drive", lines, 0, letters, "", "Esc/F12: close");
    if (pick.index < 0) return;
    next = letters[size_t(pick.index)];
  }
  while (next != 0 && !closed_) next = DriveMenu(next, letters);
}

}  // namespace machine
