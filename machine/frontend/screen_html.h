#pragma once

#include <string>
#include <vector>

#include "machine/bios/video.h"

namespace machine {

// Links of one page of a gallery of screens; empty names are left out.
struct ScreenPageLinks {
  std::string previous;
  std::string next;
  std::string index;
};

// The screen as a self-contained HTML page: the 80 x 25 cells as text in a
// monospace font, each run of one attribute in its colours.
std::string ScreenHtml(const Video& video, const std::string& title, const ScreenPageLinks& links);

// The gallery page: every screen page in order, each with its picture when
// one was written.
std::string GalleryHtml(const std::vector<std::string>& pages,
                        const std::vector<std::string>& pictures);

}  // namespace machine
