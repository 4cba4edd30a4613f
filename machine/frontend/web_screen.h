#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/frontend/screen_picture.h"

namespace machine {

struct CellFont;
class Machine;
class Video;

// The page's view of the machine: the screen as RGBA pixels for its canvas,
// drawn as a PNG screen of the same options is, the 25 rows as text for its
// mirror, and the status (the line, the drives and their disk menus, the
// disk asked for) as JSON for its status line and disk controls.
class WebScreen {
 public:
  explicit WebScreen(Machine& machine);

  // The screen and the machine's status; atWait when the program now waits
  // for a key, which the page announces as an event.
  void Publish(bool atWait);
  // Publishes when the last one is older than a moment and lets the page
  // draw it (progress while the program works); true when it did.
  bool PublishIfDue();

 private:
  std::string StatusJson();
  const uint8_t* Rgba(int* width, int* height);

  Machine& machine_;
  PictureOptions pictures_;
  std::shared_ptr<const CellFont> font_;
  double lastPublishMs_ = 0;
  std::unique_ptr<uint8_t[]> rgba_;
  size_t rgbaBytes_ = 0;
};

}  // namespace machine
