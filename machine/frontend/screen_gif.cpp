/*
 * Writes a run's screens as an animated GIF through giflib, one frame behind the caller. A frame's
 * delay is known only when the next one arrives, so Frame keeps each raster in next_ and Emit
 * writes it once that later time is given. Emit compares next_ with shown_, the canvas so far, and
 * writes just the rectangle that differs. Open must succeed before Frame does anything; a failure
 * sets failed_, which stops later frames and comes out as Close's result.
 */
#include "machine/frontend/screen_gif.h"

#include <vector>

#include "machine/frontend/gif_library.h"

namespace machine {
namespace {

// A graphics control block: leave the frame in place, the delay in
// hundredths, no transparent colour.
constexpr uint8_t kDoNotDispose = 1 << 2;
constexpr int kMinDelay = 2;  // browsers show shorter frames at a tenth of a second
constexpr int kMaxDelay = 65535;

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The rectangle in which b differs from a; empty when they are the same.
Rect Changed(const Raster& a, const Raster& b) {
  // Starts inside out, so the first row that differs sets all four sides; right stays 0 when none
  // does, which Emit tests for.
  Rect r{b.width, b.height, 0, 0};
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* pa = &a.pixels[size_t(y) * size_t(a.width)];
    const uint8_t* pb = &b.pixels[size_t(y) * size_t(b.width)];
    int x = 0;
    while (x < b.width && pa[x] == pb[x]) ++x;
    if (x == b.width) continue;
    // Needs no lower bound: the row is known to differ at x, so the scan stops there at the
    // latest.
    int last = b.width - 1;
    while (pa[last] == pb[last]) --last;
    if (x < r.left) r.left = x;
    if (last + 1 > r.right) r.right = last + 1;
    if (y < r.top) r.top = y;
    r.bottom = y + 1;
  }
  return r;
}

}  // namespace

GifAnimation::~GifAnimation() {
  if (IsOpen()) Close(0);
}

// UserData is the this that Open hands to EGifOpen. Returning 0 tells giflib that the write
// failed.
int GifAnimation::Write(GifFileType* gif, const unsigned char* bytes, int length) {
  auto* self = static_cast<GifAnimation*>(gif->UserData);
  if (std::fwrite(bytes, 1, size_t(length), self->file_) != size_t(length)) {
    self->Fail();
    return 0;
  }
  return length;
}

bool GifAnimation::Open(const std::string& path, std::string* error) {
  std::string why;
  api_ = LoadGifLibrary(&why);
  if (!api_) {
    *error = "an animated recording needs giflib: " + why;
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    *error = "cannot write the recording " + path;
    return false;
  }
  int code = 0;
  gif_ = api_->EGifOpen(this, Write, &code);
  if (!gif_) {
    // file_ must be null again, as IsOpen goes by it and the destructor would otherwise close a
    // GIF that never began.
    std::fclose(file_);
    file_ = nullptr;
    *error = "giflib cannot start the recording " + path;
    return false;
  }
  return true;
}

void GifAnimation::Frame(const Raster& raster, const std::array<Rgb, 16>& palette, double seconds) {
  if (!IsOpen()) return;
  if (!started_) {
    started_ = true;
    GifColorType colours[16];
    for (size_t i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = api_->GifMakeMapObject(16, colours);
    // Set before the screen descriptor, which writes the version; graphics control blocks need
    // GIF89.
    api_->EGifSetGifVersion(gif_, true);
    if (!map || api_->EGifPutScreenDesc(gif_, raster.width, raster.height, 8, 0, map) != GIF_OK)
      Fail();
    if (map) api_->GifFreeMapObject(map);
    // The canvas starts as colour 0 everywhere; the first frame covers it all.
    shown_.width = raster.width;
    shown_.height = raster.height;
    // FFh is no index into 16 colours, so Changed finds every pixel different.
    shown_.pixels.assign(raster.pixels.size(), 0xFF);
  }
  if (raster.width != shown_.width || raster.height != shown_.height) return Fail();
  if (pending_) Emit(seconds);
  next_ = raster;
  nextSeconds_ = seconds;
  pending_ = true;
}

void GifAnimation::Emit(double until) {
  pending_ = false;
  if (failed_) return;
  // Hundredths of a second, rounded: 0.5 s gives 50.
  int delay = int((until - nextSeconds_) * 100 + 0.5);
  delay = delay < kMinDelay ? kMinDelay : delay > kMaxDelay ? kMaxDelay : delay;
  // The delay goes low byte first: 300 becomes 2Ch, 01h.
  uint8_t control[4] = {kDoNotDispose, uint8_t(delay), uint8_t(delay >> 8), 0};
  Rect r = Changed(shown_, next_);
  // A frame that changes nothing still takes its time: one pixel, as it was.
  if (r.right == 0) r = {0, 0, 1, 1};
  int width = r.right - r.left;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  bool good = api_->EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
              api_->EGifPutImageDesc(gif_, r.left, r.top, width, r.bottom - r.top, false,
                                     nullptr) == GIF_OK;
  for (int y = r.top; good && y < r.bottom; ++y) {
    const uint8_t* src = &next_.pixels[size_t(y) * size_t(next_.width) + size_t(r.left)];
    for (int x = 0; x < width; ++x) line[size_t(x)] = src[x];
    good = api_->EGifPutLine(gif_, line.data(), width) == GIF_OK;
  }
  if (!good) Fail();
  shown_ = next_;
}

bool GifAnimation::Close(double hold) {
  if (!IsOpen()) return !failed_;
  if (pending_) Emit(nextSeconds_ + hold);
  int code = 0;
  // Closing the GIF still writes through file_, so the file is closed after it.
  if (api_->EGifCloseFile(gif_, &code) != GIF_OK) failed_ = true;
  gif_ = nullptr;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace machine
