#include "machine/frontend/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "machine/frontend/font.h"
#include "machine/frontend/png_library.h"
#include "machine/frontend/screen_file.h"

namespace machine {
namespace {

constexpr int kMaxNumber = 9999;

// Creates path only when it does not exist yet; -1 with errno otherwise.
int CreateNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool TakeScreenshot(const Video& video, const PictureOptions& options, const std::string& dir,
                    std::string* shown) {
  std::string error;
  // What a picture needs, when something is missing.
  std::string needs;
  if (!LoadPngLibrary(&error)) needs = std::string("install ") + kPngPackage;
  std::shared_ptr<const CellFont> font =
      needs.empty() ? PictureFont(options.kind, options.fontFile, &error) : nullptr;
  if (!font && needs.empty()) needs = PictureFontLack(options.kind, options.fontFile);
  for (int n = 1; n <= kMaxNumber; ++n) {
    std::string base = "tarninst-" + std::to_string(n);
    std::string txt = dir + "/" + base + ".txt", png = dir + "/" + base + ".png";
    int textFd = CreateNew(txt);
    if (textFd < 0) {
      if (errno == EEXIST) continue;
      *shown = "cannot save the screen in " + dir;
      return false;
    }
    int pictureFd = font ? CreateNew(png) : -1;
    if (font && pictureFd < 0) {
      ::close(textFd);
      ::unlink(txt.c_str());
      if (errno == EEXIST) continue;
      *shown = "cannot save the screen in " + dir;
      return false;
    }
    bool good = WriteAll(textFd, ScreenText(video, false));
    if (::close(textFd) != 0) good = false;
    if (pictureFd >= 0) {
      ::close(pictureFd);
      // The file is ours now; the picture goes into it.
      good = WriteScreenPicture(png, GridOf(video, nullptr), options, *font, &error) && good;
    }
    if (!good) {
      *shown = "cannot save the screen as " + base;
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
