#pragma once

#include <array>
#include <string>

#include "machine/frontend/screen_raster.h"

namespace machine {

// How a picture is written: its colours, pixel shape, scale and the text it
// carries so that it can be found by what it says.
struct PngLook {
  std::array<Rgb, 16> palette{};
  PixelAspect aspect;
  int scale = 1;
  std::string text;  // UTF-8, uncompressed in an iTXt chunk (grep finds it); none when empty
};

// Whether the library that writes PNG files is there; false with *error
// naming its package.
bool CanWritePng(std::string* error);

// The raster as the bytes of a PNG file of 4-bit palette indexes; false with
// *error when libpng cannot be had or fails.
bool EncodePng(const Raster& raster, const PngLook& look, std::string* png, std::string* error);

// Encodes and writes path; false with *error naming the file when it cannot.
bool WritePng(const std::string& path, const Raster& raster, const PngLook& look,
              std::string* error);

}  // namespace machine
