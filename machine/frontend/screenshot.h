#pragma once

#include <string>

#include "machine/bios/video.h"
#include "machine/frontend/screen_picture.h"

namespace machine {

// Saves the screen as tarninst-N.png (drawn as options say) and
// tarninst-N.txt in dir, N the first number for which neither file exists;
// never writes over a file. *shown is the name to tell the user (the
// picture's, or the text's alone when the picture cannot be had, with what
// it lacks). False with *shown saying why when nothing could be written.
bool TakeScreenshot(const Video& video, const PictureOptions& options, const std::string& dir,
                    std::string* shown);

}  // namespace machine
