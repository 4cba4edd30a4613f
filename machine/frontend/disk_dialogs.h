#pragma once

#include <functional>
#include <string>
#include <vector>

namespace machine {

class Machine;
class TerminalInput;
class TerminalScreen;
struct DiskMenuItem;

// The disk menu as boxes over the PC screen: a drive, then a medium of its
// box, a new disk, a host path, or eject.
class DiskDialogs {
 public:
  // backdrop draws the PC screen under the boxes (without showing it).
  DiskDialogs(Machine& machine, TerminalScreen& screen, TerminalInput& input,
              std::function<void()> backdrop);

  // Runs the menu until a choice is made or it is closed (Esc, F12, a signal).
  void Run();
  // The menu's "save the screen" was chosen in the last Run.
  bool ScreenshotChosen() const { return screenshot_; }

 private:
  struct Choice {
    int index = -1;  // the line chosen; -1 when closed
    char drive = 0;  // another drive's letter typed instead
  };
  // A list in a box; keys[i] (when given) chooses line i at once, and a
  // letter of drives another drive. With help, a line under the list names
  // the keys, Esc doing what escape says.
  Choice Choose(const std::string& title, const std::vector<std::string>& lines, int selected,
                const std::string& keys, const std::string& drives, const char* escape = nullptr);
  void Message(const std::string& text);
  bool ChooseFormat(char letter, DiskMenuItem* item);
  // The path field; true once a medium was inserted.
  bool AskPath(char letter);
  // The menu of one drive; the drive to go on with, or 0 to close.
  char DriveMenu(char letter, const std::string& drives);

  Machine& machine_;
  TerminalScreen& screen_;
  TerminalInput& input_;
  std::function<void()> backdrop_;
  bool closed_ = false;
  bool screenshot_ = false;
};

}  // namespace machine
