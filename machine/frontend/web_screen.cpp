#include "machine/frontend/web_screen.h"

#include <emscripten.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "machine/frontend/disk_menu.h"
#include "machine/frontend/font.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_grid.h"
#include "machine/frontend/screen_raster.h"
#include "machine/frontend/status_line.h"
#include "machine/machine.h"

namespace machine {
namespace {

constexpr double kPublishIntervalMs = 50;

EM_JS(void, JsScreen,
      (const uint8_t* rgba, int width, int height, double aspect, const char* text,
       const char* status, int atWait),
      {
        if (Module.tarnScreen)
          Module.tarnScreen(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, aspect,
                            UTF8ToString(text), UTF8ToString(status), atWait != 0);
      });

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The width of the picture against its height as the adapter's monitor
// showed it; the plain picture's pixels are square.
double DisplayAspect(PictureKind kind, int width, int height) {
  PixelAspect a = PixelAspectOf(kind);
  if (!a.x || !a.y || !height) return height ? double(width) / height : 0;
  return double(width) * a.y / (double(height) * a.x);
}

const char* MenuKindName(DiskMenuItem::Kind kind) {
  switch (kind) {
    case DiskMenuItem::Kind::kInsert:
      return "insert";
    case DiskMenuItem::Kind::kEject:
      return "eject";
    case DiskMenuItem::Kind::kNewDisk:
      return "new";
  }
  return "insert";
}

// Names from disks may hold any bytes: replaced, never an exception.
std::string Dump(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// The picture of a PNG screen of the same options, its palette indexes
// turned into the canvas's RGBA. The buffer is kept between screens and
// every byte of it written, so it is never zeroed first.
const uint8_t* WebScreen::Rgba(int* width, int* height) {
  Raster raster = DrawScreen(GridOf(machine_.video, nullptr), pictures_.kind, *font_);
  if (pictures_.scale > 1) raster = Scaled(raster, pictures_.scale);
  std::array<Rgb, 16> palette = PicturePalette(pictures_.kind, pictures_.phosphor);
  *width = raster.width;
  *height = raster.height;
  size_t bytes = raster.pixels.size() * 4;
  if (bytes > rgbaBytes_) {
    rgba_.reset(new uint8_t[bytes]);
    rgbaBytes_ = bytes;
  }
  uint8_t* out = rgba_.get();
  for (size_t i = 0; i < raster.pixels.size(); ++i) {
    const Rgb& c = palette[raster.pixels[i] & 15];
    out[i * 4] = c.r;
    out[i * 4 + 1] = c.g;
    out[i * 4 + 2] = c.b;
    out[i * 4 + 3] = 0xFF;
  }
  return out;
}

WebScreen::WebScreen(Machine& machine)
    : machine_(machine), pictures_(PictureOptionsOf(machine.config)) {
  // A font that cannot be had leaves the canvas blank; the text mirror stays.
  std::string error;
  font_ = PictureFont(pictures_.kind, pictures_.fontFile, &error);
}

std::string WebScreen::StatusJson() {
  MachineStatus now = GatherStatus(machine_);
  nlohmann::json drives = nlohmann::json::array();
  for (const DriveStatus& d : now.drives) {
    nlohmann::json drive = {{"letter", std::string(1, d.letter)},
                            {"fixed", d.fixed},
                            {"empty", d.empty},
                            {"name", d.name},
                            {"position", d.position},
                            {"boxSize", d.boxSize},
                            {"text", DriveStatusText(d)}};
    if (!d.fixed) {
      nlohmann::json items = nlohmann::json::array();
      for (const DiskMenuItem& item : DiskMenuItems(machine_.drives, d.letter))
        items.push_back({{"kind", MenuKindName(item.kind)},
                         {"text", item.text},
                         {"current", item.current},
                         {"format", item.format}});
      drive["items"] = items;
    }
    drives.push_back(drive);
  }
  return Dump({{"drives", drives},
               {"wanted", now.wantedDisk},
               {"bytesCopied", now.bytesCopied},
               {"line", StatusLineText(now, ScreenGrid::kColumns)}});
}

void WebScreen::Publish(bool atWait) {
  std::string statusJson = StatusJson();
  const uint8_t* rgba = nullptr;
  int width = 0, height = 0;
  if (font_) rgba = Rgba(&width, &height);
  std::string text = ScreenText(machine_.video, false);
  JsScreen(rgba, width, height, DisplayAspect(pictures_.kind, width, height), text.c_str(),
           statusJson.c_str(), atWait);
  lastPublishMs_ = NowMs();
}

bool WebScreen::PublishIfDue() {
  if (NowMs() - lastPublishMs_ < kPublishIntervalMs) return false;
  Publish(false);
  // The page draws only when the program gives it a turn.
  emscripten_sleep(0);
  return true;
}

}  // namespace machine
