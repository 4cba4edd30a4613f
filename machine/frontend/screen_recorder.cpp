#include "machine/frontend/screen_recorder.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_html.h"
#include "machine/frontend/screen_png.h"
#include "machine/output_files.h"

namespace machine {
namespace {

constexpr double kDefaultKeyStep = 0.5;

std::string Numbered(int n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.%s", n, extension);
  return name;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
      return false;
  return true;
}

}  // namespace

unsigned ScreenFormatOfPath(const std::string& path) {
  if (EndsWith(path, ".png")) return kScreenPng;
  if (EndsWith(path, ".html") || EndsWith(path, ".htm")) return kScreenHtml;
  if (EndsWith(path, ".ans")) return kScreenAnsi;
  return kScreenTxt;
}

ScreenRecorder::ScreenRecorder(const MachineConfig& config)
    : screenFile_(config.screenFile),
      screensDir_(config.screensDir),
      attrs_(config.attrs),
      formats_(config.screenFormats ? config.screenFormats : unsigned(kScreenTxt)),
      unattended_(!config.keysFile.empty()),
      recordFile_(config.recordFile),
      keyStep_(config.keyDelayMs > 0 ? config.keyDelayMs / 1000.0 : kDefaultKeyStep) {}

bool ScreenRecorder::Prepare(std::string* error) {
  bool pictures = (!screensDir_.empty() && (formats_ & kScreenPng)) ||
                  (!screenFile_.empty() && ScreenFormatOfPath(screenFile_) == kScreenPng);
  if (pictures && (!CanWritePng(error) || !(font_ = CellFont::Default(error)))) return false;
  if (!screensDir_.empty()) {
    if (!MakeDirs(screensDir_)) {
      *error = "cannot make the screens directory " + screensDir_;
      return false;
    }
  }
  start_ = std::chrono::steady_clock::now();
  if (!recordFile_.empty() && !cast_.Open(recordFile_, AnsiScreenUpdater::kCols,
                                          AnsiScreenUpdater::kRows, RecordingTimestamp(), error))
    return false;
  if (cast_.IsOpen()) cast_.Output(0, "\033[?25l\033[0m\033[2J");
  return true;
}

void ScreenRecorder::AtKeyWait(const Video& video, const std::string& status) {
  ++waits_;
  if (!screensDir_.empty()) WriteScreens(video, waits_);
  if (unattended_) Record((waits_ - 1) * keyStep_, video, status);
}

void ScreenRecorder::Shown(const Video& video, const std::string& status) {
  if (unattended_) return;
  std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
  Record(since.count(), video, status);
}

void ScreenRecorder::Record(double seconds, const Video& video, const std::string& status) {
  lastStatus_ = status;
  if (cast_.IsOpen()) cast_.Output(seconds, castScreen_.Update(video, status));
}

void ScreenRecorder::AtExit(const Video& video) {
  if (!screenFile_.empty()) {
    switch (ScreenFormatOfPath(screenFile_)) {
      case kScreenPng: {
        std::string error;
        if (!WriteScreenPng(screenFile_, video, *font_, &error) && problem_.empty())
          problem_ = error;
        break;
      }
      case kScreenHtml:
        Write(screenFile_, ScreenHtml(video, "Screen", {}));
        break;
      case kScreenAnsi:
        Write(screenFile_, ScreenAnsi(video));
        break;
      default:
        Write(screenFile_, ScreenText(video, attrs_));
        break;
    }
  }
  if (!screensDir_.empty() && (formats_ & kScreenHtml) && waits_ > 0) {
    // The last page was written with a link to a next one that never came.
    Write(screensDir_ + "/" + Numbered(waits_, "html"), lastPage_);
    std::vector<std::string> pages, pictures;
    for (int n = 1; n <= waits_; ++n) {
      pages.push_back(Numbered(n, "html"));
      pictures.push_back(formats_ & kScreenPng ? Numbered(n, "png") : "");
    }
    Write(screensDir_ + "/index.html", GalleryHtml(pages, pictures));
  }
  if (cast_.IsOpen()) {
    double seconds =
        unattended_
            ? waits_ * keyStep_
            : std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    Record(seconds, video, lastStatus_);
    cast_.End(seconds);
    if (!cast_.Close() && problem_.empty()) problem_ = "cannot write the recording " + recordFile_;
  }
}

void ScreenRecorder::WriteScreens(const Video& video, int number) {
  std::string dir = screensDir_ + "/";
  if (formats_ & kScreenTxt) Write(dir + Numbered(number, "txt"), ScreenText(video, attrs_));
  if (formats_ & kScreenAnsi) Write(dir + Numbered(number, "ans"), ScreenAnsi(video));
  if (formats_ & kScreenPng) {
    std::string error;
    if (!WriteScreenPng(dir + Numbered(number, "png"), video, *font_, &error) && problem_.empty())
      problem_ = error;
  }
  if (formats_ & kScreenHtml) {
    ScreenPageLinks links;
    links.index = "index.html";
    if (number > 1) links.previous = Numbered(number - 1, "html");
    char title[32];
    std::snprintf(title, sizeof title, "Screen %d", number);
    // Kept for the end of the run, when this page turns out to be the last.
    lastPage_ = ScreenHtml(video, title, links);
    links.next = Numbered(number + 1, "html");
    Write(dir + Numbered(number, "html"), ScreenHtml(video, title, links));
  }
}

void ScreenRecorder::Write(const std::string& path, const std::string& bytes) {
  if (!WriteWholeFile(path, bytes) && problem_.empty())
    problem_ = "cannot write the screen file " + path;
}

}  // namespace machine
