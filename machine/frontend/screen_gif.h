#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "machine/frontend/screen_raster.h"

struct GifFileType;

namespace machine {

struct GifLibrary;

// An animated GIF of a run: a frame for every screen given, each only the
// rectangle that changed since the one before, in one palette of 16
// colours. A frame shows until the next one's time; the last is held, as
// the animation plays once.
class GifAnimation {
 public:
  GifAnimation() = default;
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Creates the file; false with *error when giflib or the file cannot be had.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return file_ != nullptr; }
  // The screen from seconds after the start on; every raster has the first one's size.
  void Frame(const Raster& raster, const std::array<Rgb, 16>& palette, double seconds);
  // Writes the last frame, held for hold seconds, and closes the file;
  // false when a write failed.
  bool Close(double hold);

 private:
  void Emit(double seconds);
  void Fail() { failed_ = true; }
  static int Write(GifFileType* gif, const unsigned char* bytes, int length);

  const GifLibrary* api_ = nullptr;
  std::FILE* file_ = nullptr;
  GifFileType* gif_ = nullptr;
  bool failed_ = false;
  bool started_ = false;  // the screen descriptor is written
  bool pending_ = false;  // a frame waits for its delay
  Raster shown_;          // what the frames written so far leave on the canvas
  Raster next_;           // the frame waiting
  double nextSeconds_ = 0;
};

}  // namespace machine
