#include "machine/frontend/web_screen.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "machine/frontend/disk_menu.h"
#include "machine/frontend/font.h"
#include "machine/frontend/pc_palette.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_png.h"
#include "machine/frontend/status_line.h"
#include "machine/machine.h"
#include "machine/text.h"

namespace machine {
namespace {

constexpr double kPublishIntervalMs = 50;

EM_JS(void, JsScreen,
      (const uint8_t* rgba, int width, int height, const char* text, const char* status,
       int atWait),
      {
        if (Module.tarnScreen)
          Module.tarnScreen(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                            UTF8ToString(text), UTF8ToString(status), atWait != 0);
      });

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The one place the page's picture is made: the pixel function of the PNG
// screens, its palette indexes turned into the canvas's RGBA.
std::vector<uint8_t> ScreenRgba(const Video& video, const CellFont& font, int* width, int* height) {
  std::vector<uint8_t> indexes = ScreenPixels(video, font);
  *width = kPictureWidth;
  *height = kPictureHeight;
  std::vector<uint8_t> rgba(indexes.size() * 4);
  for (size_t i = 0; i < indexes.size(); ++i) {
    const Rgb& c = kPcPalette[indexes[i] & 15];
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = 0xFF;
  }
  return rgba;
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

struct LoadedFont {
  std::shared_ptr<const CellFont> font;
  std::string error;
};

LoadedFont ReadFontTable() {
  const char* path = std::getenv("TARNINST_FONT_TABLE");
  if (!path || !*path) return {nullptr, "TARNINST_FONT_TABLE names no glyph table"};
  std::vector<uint8_t> table(256 * CellFont::kHeight + 1);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  ssize_t n =
      fd < 0 ? -1 : RetryInterrupted([&] { return ::read(fd, table.data(), table.size()); });
  if (fd >= 0) ::close(fd);
  auto font = n < 0 ? nullptr : CellFont::FromTable(table.data(), size_t(n));
  if (!font)
    return {nullptr,
            std::string("the glyph table ") + path + " cannot be read as 256 glyphs of 16 rows"};
  return {font, ""};
}

}  // namespace

std::shared_ptr<const CellFont> WebFont(std::string* error) {
  static const LoadedFont loaded = ReadFontTable();
  if (!loaded.font) *error = loaded.error;
  return loaded.font;
}

void PublishScreen(const Video& video, const std::string& statusJson, bool atWait) {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  std::string error;
  if (auto font = WebFont(&error)) rgba = ScreenRgba(video, *font, &width, &height);
  std::string text = ScreenText(video, false);
  JsScreen(rgba.data(), width, height, text.c_str(), statusJson.c_str(), atWait);
}

WebScreen::WebScreen(Machine& machine) : machine_(machine) {}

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
  now.wantedDisk = ShownWantedDisk(machine_);
  now.bytesCopied = machine_.dos.BytesWritten();
  nlohmann::json status = {{"drives", drives},
                           {"wanted", now.wantedDisk},
                           {"bytesCopied", now.bytesCopied},
                           {"line", StatusLineText(now, 80)}};
  // Names from disks may hold any bytes: replaced, never an exception.
  return status.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WebScreen::Publish(bool atWait) {
  PublishScreen(machine_.video, StatusJson(), atWait);
  lastPublishMs_ = NowMs();
}

void WebScreen::PublishIfDue() {
  if (NowMs() - lastPublishMs_ < kPublishIntervalMs) return;
  Publish(false);
  // The page draws only when the program gives it a turn.
  emscripten_sleep(0);
}

}  // namespace machine
