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
// monospace font, each run of one attribute in its colours; with a status
// line (UTF-8), that line as a 26th row.
std::string ScreenHtml(const Video& video, const std::string& title, const ScreenPageLinks& links,
                       const std::string* status = nullptr);

// One screen of the gallery: its page, its picture (or empty) and the lines
// of its caption.
struct GalleryItem {
  std::string page;
  std::string picture;
  std::vector<std::string> caption;
};

// The gallery page: every screen in order in a grid, each a link to its
// page showing its picture when one was written, with its caption.
std::string GalleryHtml(const std::vector<GalleryItem>& items);

}  // namespace machine
