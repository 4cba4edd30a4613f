#include "machine/frontend/screen_recorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "machine/frontend/screen_file.h"

namespace machine {

ScreenRecorder::ScreenRecorder(const MachineConfig& config)
    : screenFile_(config.screenFile), screensDir_(config.screensDir), attrs_(config.attrs) {}

bool ScreenRecorder::Prepare(std::string* error) {
  if (screensDir_.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(screensDir_, ec);
  if (!std::filesystem::is_directory(screensDir_, ec)) {
    *error = "cannot make the screens directory " + screensDir_;
    return false;
  }
  return true;
}

void ScreenRecorder::AtKeyWait(const Video& video) {
  ++waits_;
  if (screensDir_.empty()) return;
  char name[32];
  std::snprintf(name, sizeof name, "/%04d.txt", waits_);
  Write(screensDir_ + name, video);
}

void ScreenRecorder::AtExit(const Video& video) {
  if (!screenFile_.empty()) Write(screenFile_, video);
}

void ScreenRecorder::Write(const std::string& path, const Video& video) {
  std::string text = ScreenText(video, attrs_);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  out.close();
  if (!out && problem_.empty()) problem_ = "cannot write the screen file " + path;
}

}  // namespace machine
