#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/bios/video.h"
#include "machine/frontend/font.h"

namespace machine {

inline constexpr int kPictureWidth = 80 * CellFont::kWidth;
inline constexpr int kPictureHeight = Video::kRows * CellFont::kHeight;

// The screen as 640 x 400 pixels, row by row, each the index of its colour
// in the PC palette: each cell's glyph in its attribute's colours; the
// cursor is not drawn.
std::vector<uint8_t> ScreenPixels(const Video& video, const CellFont& font);

// Whether the library that writes PNG files is there; false with *error
// naming its package.
bool CanWritePng(std::string* error);

// Writes the picture as a PNG file with the 16-colour palette; false with *error when it cannot.
bool WriteScreenPng(const std::string& path, const Video& video, const CellFont& font,
                    std::string* error);

}  // namespace machine
