#pragma once

#include <string>
#include <vector>

#include "machine/frontend/screen_raster.h"

namespace machine {

// What the caption of a screen on the contact sheet tells.
struct SheetCaption {
  int number = 0;    // the key wait, from 1
  std::string keys;  // the keys typed since the wait before, as a key script names them
  std::string disk;  // the disk the status line names, or empty; UTF-8
};

// The caption's two lines: "0003  Y Enter" and the disk.
std::vector<std::string> CaptionLines(const SheetCaption& caption);

// Where the sheet puts the screens: a grid of up to kColumns thumbnails at
// half size, each with a frame of one pixel and two lines of caption below.
struct SheetLayout {
  static constexpr int kColumns = 4;
  static constexpr int kMargin = 8;
  int columns = 0;
  int rows = 0;
  int thumbWidth = 0;
  int thumbHeight = 0;
  int lineHeight = 0;  // the font's rows
  int width = 0;
  int height = 0;

  // The top left corner of screen i's thumbnail, inside its frame.
  int ThumbX(int i) const;
  int ThumbY(int i) const;
  // The first caption line's top; the second lies lineHeight below.
  int CaptionY(int i) const { return ThumbY(i) + thumbHeight + 2; }
  // Characters of 8 pixels a caption line holds.
  int CaptionChars() const { return thumbWidth / 8; }
};

SheetLayout SheetLayoutOf(int count, int pictureWidth, int pictureHeight, int fontHeight);

// A picture at half size: of each 2 x 2 block its rarest colour (the first
// of them on a tie), so that a thin stroke of a glyph survives.
Raster Thumbnail(const Raster& picture);

// The sheet: on black, each picture's thumbnail in a dark grey frame, its
// caption in the font's 8-column glyphs (the first line white, the second
// light grey). The pictures have one size.
Raster DrawContactSheet(const std::vector<Raster>& pictures,
                        const std::vector<SheetCaption>& captions, const CellFont& font);

}  // namespace machine
