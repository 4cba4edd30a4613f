#pragma once

#include <string>

#include "machine/bios/video.h"
#include "machine/config.h"

namespace machine {

// The screen files of a run: --screens DIR gets one at every key wait,
// --screen FILE the screen at exit, with the attribute block under --attrs.
class ScreenRecorder {
 public:
  explicit ScreenRecorder(const MachineConfig& config);

  // Makes the --screens directory; false with *error when it cannot be had.
  bool Prepare(std::string* error);
  void AtKeyWait(const Video& video);
  void AtExit(const Video& video);

  // The first file that could not be written, as a message; empty when none.
  const std::string& Problem() const { return problem_; }

 private:
  void Write(const std::string& path, const Video& video);

  std::string screenFile_;
  std::string screensDir_;
  bool attrs_;
  int waits_ = 0;
  std::string problem_;
};

}  // namespace machine
