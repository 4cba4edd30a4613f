#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "machine/bios/video.h"
#include "machine/config.h"
#include "machine/frontend/asciicast.h"
#include "machine/frontend/font.h"
#include "machine/frontend/screen_ansi.h"
#include "machine/output_files.h"

namespace machine {

// The screen files of a run: --screens DIR gets one per format at every key
// wait (and index.html with html), --screen FILE the screen at exit in the
// format its extension names, --record FILE the asciicast recording. Files
// that cannot be written go into failures.
class ScreenRecorder {
 public:
  ScreenRecorder(const MachineConfig& config, OutputFailures& failures);

  // Makes the --screens directory, loads the font pictures need and starts
  // the recording; false with *error when one cannot be had.
  bool Prepare(std::string* error);
  // The program waits for a key; status is the line below the screen.
  void AtKeyWait(const Video& video, const std::string& status = std::string());
  // The terminal shows the screen (interactive runs record what it shows).
  void Shown(const Video& video, const std::string& status);
  // The run ends: the --screen file, the gallery, the recording's last frame.
  void AtExit(const Video& video);

 private:
  void WriteScreens(const Video& video, int number);
  void Write(const std::string& path, const std::string& bytes);
  void Record(double seconds, const Video& video, const std::string& status);

  std::string screenFile_;
  std::string screensDir_;
  bool attrs_;
  unsigned formats_;
  bool unattended_;
  std::string recordFile_;
  double keyStep_;  // seconds the recording of an unattended run advances per key
  std::shared_ptr<const CellFont> font_;
  int waits_ = 0;
  OutputFailures& failures_;
  AsciicastWriter cast_;
  AnsiScreenUpdater castScreen_;
  std::string lastStatus_;
  std::string lastPage_;  // the newest html page without its link forward
  std::chrono::steady_clock::time_point start_;
};

// The format a --screen file's name asks for: kScreenPng for .png, kScreenHtml
// for .html or .htm, kScreenAnsi for .ans, else kScreenTxt.
unsigned ScreenFormatOfPath(const std::string& path);

}  // namespace machine
