#pragma once

#include <memory>
#include <string>

namespace machine {

class CellFont;
class Machine;
class Video;

// Hands the page the screen as it stands and the status as JSON ({"line":
// the status line, and for the disk controls "drives", "wanted"}); atWait
// when the program now waits for a key, which the page announces as an event.
void PublishScreen(const Video& video, const std::string& statusJson, bool atWait);

// The page's view of the machine: the screen as RGBA pixels for its canvas,
// the 25 rows as text for its mirror, and the drives and the disk asked for
// as JSON for its status line and disk controls.
class WebScreen {
 public:
  explicit WebScreen(Machine& machine);

  // The screen with the machine's whole status.
  void Publish(bool atWait);
  // Publishes when the last one is older than a moment and lets the page
  // draw it (progress while the program works).
  void PublishIfDue();

 private:
  std::string StatusJson();

  Machine& machine_;
  double lastPublishMs_ = 0;
};

// The glyph table the page's pictures are drawn with: 256 glyphs of 16 rows,
// from the file TARNINST_FONT_TABLE names, read once. Null with *error when
// it cannot be read.
std::shared_ptr<const CellFont> WebFont(std::string* error);

}  // namespace machine
