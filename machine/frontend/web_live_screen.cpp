#include <emscripten.h>

#include "machine/frontend/live_screen.h"
#include "machine/frontend/web_screen.h"
#include "machine/machine.h"

namespace machine {
namespace {

// Whether the front end shows screens: the page does, node has no screen of
// its own.
EM_JS(int, JsCanShow, (), { return Module.tarnCanShow ? 1 : 0; });

}  // namespace

// An unattended run drawn as it goes (--show) is drawn in the page.
bool LiveScreen::Start(bool, StatusLineMode statusLine, std::string* error) {
  if (!JsCanShow()) {
    *error = "--show needs a terminal on standard output";
    return false;
  }
  statusLine_ = statusLine;
  active_ = true;
  return true;
}

// Drawn at each key wait (and once more at the end); the key delay gives
// the page its turn to show it.
void LiveScreen::Draw(const Video&, const std::string&) {
  if (!active_) return;
  WebScreen(Current()).Publish(true);
  lastDraw_ = std::chrono::steady_clock::now();
}

// No drawing between the waits: each would be taken for a key wait.
bool LiveScreen::Due() const { return false; }

void LiveScreen::Stop() { active_ = false; }

}  // namespace machine
