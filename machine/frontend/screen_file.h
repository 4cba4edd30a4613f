#pragma once

#include <string>

#include "machine/bios/video.h"

namespace machine {

// The screen as a screen file has it: 25 lines of the 80 cells as UTF-8 with
// trailing blanks removed, each ending in a line feed; with attrs, a line "--"
// and 25 lines of 80 attribute bytes as two hex digits each. A status line
// (UTF-8) becomes a 26th line of text, before the attributes.
std::string ScreenText(const Video& video, bool attrs, const std::string* status = nullptr);

}  // namespace machine
