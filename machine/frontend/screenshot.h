#pragma once

#include <string>

#include "machine/bios/video.h"

namespace machine {

// Saves the screen as tarninst-N.png and tarninst-N.txt in dir, N the first
// number for which neither file exists; never writes over a file. *shown is
// the name to tell the user (the picture's, or the text's alone when the
// font is missing, with the reason). False with *shown saying why when
// nothing could be written.
bool TakeScreenshot(const Video& video, const std::string& dir, std::string* shown);

}  // namespace machine
