#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/bios/video.h"
#include "machine/clock.h"
#include "machine/config.h"
#include "machine/frontend/asciicast.h"
#include "machine/frontend/contact_sheet.h"
#include "machine/frontend/font.h"
#include "machine/frontend/screen_ansi.h"
#include "machine/frontend/screen_gif.h"
#include "machine/frontend/screen_picture.h"
#include "machine/output_files.h"

namespace machine {

// The screen files of a run: --screens DIR gets one per format at every key
// wait (with index.html for html, and the contact sheet index.png for png),
// --screen FILE the screen at exit in the format its extension names,
// --record FILE the asciicast recording, or with a .gif name the animation.
// Files that cannot be written go into failures.
class ScreenRecorder {
 public:
  // clock dates the ANSI files' records.
  ScreenRecorder(const MachineConfig& config, const MachineClock& clock, OutputFailures& failures);

  // Makes the --screens directory, loads the font pictures need and starts
  // the recording; false with *error when one cannot be had.
  bool Prepare(std::string* error);
  // Whether the calls below want the status line: a recording, or
  // --screen-status. Gathering it reads the media's labels.
  bool WantsStatus() const { return castOpen_ || screenStatus_; }
  // The program waits for a key; status is the line below the screen (when
  // wanted), wantedDisk the disk the installer asks for (UTF-8, or empty).
  void AtKeyWait(const Video& video, const std::string& status = std::string(),
                 const std::string& wantedDisk = std::string());
  // A key the user or the script typed, as a key script names it.
  void Typed(const std::string& token);
  // The terminal shows the screen (interactive runs record what it shows).
  void Shown(const Video& video, const std::string& status);
  // The run ends: the --screen file, the galleries, the recording's last frame.
  void AtExit(const Video& video, const std::string& status = std::string());

 private:
  void WriteScreens(const Video& video, const std::string* status, int number);
  void WriteScreenFile(const Video& video, const std::string* status);
  void WriteGalleries();
  void Write(const std::string& path, const std::string& bytes);
  void Picture(const std::string& path, const ScreenGrid& grid);
  void Frame(const ScreenGrid& grid, double seconds);
  void Record(double seconds, const Video& video, const std::string& status);
  double Elapsed() const;
  SauceInfo Sauce(int number) const;

  std::string screenFile_;
  std::string screensDir_;
  bool attrs_;
  unsigned formats_;
  bool unattended_;
  std::string recordFile_;
  bool gif_;           // --record names a .gif
  bool screenStatus_;  // --screen-status
  double keyStep_;     // seconds a recording of an unattended run advances per key
  PictureOptions pictures_;
  const MachineClock& clock_;
  std::shared_ptr<const CellFont> font_;
  int waits_ = 0;
  OutputFailures& failures_;
  AsciicastWriter cast_;
  bool castOpen_ = false;
  AnsiScreenUpdater castScreen_;
  GifAnimation animation_;
  std::optional<ScreenGrid> lastFrame_;  // the animation's newest frame
  std::vector<ScreenGrid> sheet_;        // every screen of --screens, for the contact sheet
  std::vector<SheetCaption> captions_;   // every wait's caption
  std::string typed_;                    // the keys since the last wait
  bool lastWasChar_ = false;             // typed_ ends in a single character
  std::string lastStatus_;
  std::string lastPage_;  // the newest html page without its link forward
  std::string date_;      // the run's date, CCYYMMDD
  std::chrono::steady_clock::time_point start_;
};

// The format a --screen file's name asks for: kScreenPng for .png, kScreenHtml
// for .html or .htm, kScreenAnsiUtf8 for .utf8.ans, kScreenAnsi for .ans,
// else kScreenTxt.
unsigned ScreenFormatOfPath(const std::string& path);

// Whether a --record file is the animated picture: its name ends in .gif.
bool IsGifRecording(const std::string& path);

}  // namespace machine
