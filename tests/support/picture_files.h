#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A picture as 0xRRGGBB pixels, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;

  uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const Picture&) const = default;
};

// A PNG file read with libpng: its pixels, its pHYs (0, 0 without one) and
// the text of its text chunks, one after another.
struct PngFile {
  bool read = false;
  Picture picture;
  uint32_t physX = 0, physY = 0;
  std::string text;
};
PngFile ReadPng(const std::string& path);

// A GIF animation read with giflib: each frame as the canvas shows it once
// the frame is drawn, with its delay in hundredths of a second.
struct GifFrames {
  bool read = false;
  bool loops = false;  // it has the extension that repeats it
  std::vector<Picture> frames;
  std::vector<int> delays;
};
GifFrames ReadGif(const std::string& path);

}  // namespace testing_support
