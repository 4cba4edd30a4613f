#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/bios/key_source.h"
#include "machine/bios/screen_observer.h"

namespace machine {

class Machine;
class Video;

// How the PC's screen and keyboard meet the outside world: an interactive
// terminal, or a key script with screen files for unattended runs. It is the
// keyboard's key source and the console's observer.
class Presenter : public KeySource, public ScreenObserver {
 public:
  // The bell, from the keyboard or from DOS.
  void Beep() override {}
  // The run ends with this status: write the final screen, restore the terminal.
  virtual void Finish(int status) = 0;
  // The status the run ends with, given the program's, once Finish has run: an
  // expectation the final screen does not meet turns it into 65.
  virtual int Outcome(int status) { return status; }
};

// The final screen as text on standard output, as a terminal keeps it after a
// run: without the blank rows at its end.
void PrintFinalScreen(const Video& video);

// The presenter the configuration asks for: a key script when --keys is given,
// else the interactive one. Sets *error and returns null when it cannot be had.
std::unique_ptr<Presenter> MakePresenter(Machine& machine, std::string* error);

// The interactive front end of this build: the terminal, or the page.
std::unique_ptr<Presenter> MakeInteractivePresenter(Machine& machine, std::string* error);

}  // namespace machine
