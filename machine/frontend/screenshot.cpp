/*
 * Saves one screen as a numbered text file, with a picture beside it when the PNG library and a
 * font can be had. What the picture needs is settled first; then numbers are tried upward from 1
 * until the names can be claimed by creating them empty, and only then is content written. A claim
 * or write that fails removes what was created for that number.
 */
#include "machine/frontend/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/frontend/font.h"
#include "machine/frontend/png_library.h"
#include "machine/frontend/screen_file.h"
#include "machine/output_files.h"

namespace machine {
namespace {

constexpr int kMaxNumber = 9999;

// Creates path only when it does not exist yet; -1 with errno otherwise.
int CreateNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

}  // namespace

bool TakeScreenshot(const Video& video, const PictureOptions& options, const std::string& dir,
                    std::string* shown) {
  std::string error;
  // What a picture needs, when something is missing.
  std::string needs;
  if (!LoadPngLibrary(&error)) needs = std::string("install ") + kPngPackage;
  // Without the library no font is looked for, so a null font stands for either lack and from here
  // on decides whether a picture is made.
  std::shared_ptr<const CellFont> font =
      needs.empty() ? PictureFont(options.kind, options.fontFile, &error) : nullptr;
  if (!font && needs.empty()) needs = PictureFontLack(options.kind, options.fontFile);
  std::string prefix = dir == "." ? "" : dir + "/";
  for (int n = 1; n <= kMaxNumber; ++n) {
    std::string base = "tarninst-" + std::to_string(n);
    std::string txt = prefix + base + ".txt", png = prefix + base + ".png";
    // Both names are taken first, so that nothing is written over; the
    // screens then replace the empty files.
    int textFd = CreateNew(txt);
    if (textFd < 0) {
      // A taken name moves on to the next number; another error, such as a missing directory, ends
      // the search.
      if (errno == EEXIST) continue;
      *shown = "cannot save the screen in " + dir + ": " + std::strerror(errno);
      return false;
    }
    ::close(textFd);
    int pictureFd = font ? CreateNew(png) : -1;
    if (font && pictureFd < 0) {
      // errno is kept before unlink can change it. With tarninst-3.png present but no
      // tarninst-3.txt, the new text file is removed and 4 is tried.
      int taken = errno;
      ::unlink(txt.c_str());
      if (taken == EEXIST) continue;
      *shown = "cannot save the screen in " + dir + ": " + std::strerror(taken);
      return false;
    }
    if (pictureFd >= 0) ::close(pictureFd);
    OutputResult text = WriteOutputFile(txt, ScreenText(video, false), "the screenshot");
    bool good = text.ok() &&
                (!font || WriteScreenPicture(png, GridOf(video, nullptr), options, *font, &error));
    if (!good) {
      ::unlink(txt.c_str());
      if (font) ::unlink(png.c_str());
      *shown = text.ok() ? error : text.message();
      return false;
    }
    *shown = font ? base + ".png" : base + ".txt (no picture: " + needs + ")";
    return true;
  }
  *shown =
      "cannot save the screen: tarninst-1 to tarninst-" + std::to_string(kMaxNumber) + " are taken";
  return false;
}

}  // namespace machine
