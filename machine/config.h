#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace machine {

enum class Display { kColor, kMono, kCga };

// How code page 437 reaches the terminal; kAuto follows the locale's code set.
enum class Charset { kAuto, kUtf8, kAcs, kAscii };

// Whether the terminal shows the status line below the PC screen: kAuto when
// it has a row for it, kOn always (the terminal must have the row), kOff never;
// a hidden one still shows while F11 is held and while the disk menu is open.
enum class StatusLineMode { kAuto, kOn, kOff };

// Formats of the --screens files, as bits of MachineConfig::screenFormats.
enum ScreenFormatBit : unsigned {
  kScreenTxt = 1,
  kScreenPng = 2,
  kScreenHtml = 4,
  kScreenAnsi = 8,      // code page 437 with ANSI.SYS colours and a SAUCE record
  kScreenAnsiUtf8 = 16  // UTF-8 with 24-bit colours
};

// Pictures of the screen: the display adapter's own raster, or the plain
// 640 x 400 one of 8 x 16 cells.
enum class PictureStyle { kAdapter, kPlain };

// The colour of a monochrome monitor's phosphor.
enum class Phosphor { kGreen, kAmber, kWhite };

// One medium of a floppy drive's box, as the command line names it.
struct MediumArg {
  std::string path;
  std::optional<std::string> label;  // label=, at most 11 characters
  std::string format = "1.44M";      // format=; a directory medium's geometry, a new image's format
  bool formatGiven = false;
  bool readOnly = false;         // ro
  bool create = false;           // new
  std::optional<uint64_t> size;  // size=: a new hard-disk image's bytes
  int partition = 0;             // partition=1..4 of a hard-disk image; 0: the first FAT one
};

struct FixedDriveArg {
  char letter;         // 'C' to 'Z'
  std::string dir;     // the host directory or hard-disk image
  MediumArg medium{};  // its settings; the path is dir
};

// The emulated PC, as the command line describes it.
struct MachineConfig {
  std::vector<MediumArg> boxA;
  std::vector<MediumArg> boxB;
  bool driveB = false;  // -B given
  std::vector<FixedDriveArg> fixed;
  int floppies = 1;  // floppy drives in the equipment word
  int dosMajor = 3;
  Display display = Display::kColor;
  int mode = 3;
  std::string startPath = "A:\\TARNINST.EXE";
  std::string cwd;  // empty: the directory of startPath
  size_t memory = 512 * 1024;
  size_t heap = 48 * 1024;
  bool autoDisks = false;

  std::string keysFile;                 // --keys: unattended when set
  std::string screenFile;               // --screen
  std::string screensDir;               // --screens
  bool attrs = false;                   // --attrs
  unsigned screenFormats = kScreenTxt;  // --screen-format
  bool screenStatus = false;            // --screen-status: the status line under the screen
  PictureStyle picture = PictureStyle::kAdapter;  // --picture
  Phosphor monoColour = Phosphor::kGreen;         // --mono-colour
  int screenScale = 1;                            // --screen-scale, 1 to 4
  std::string fontFile;                           // --font; empty: TARNINST_FONT, else the default

  Charset charset = Charset::kAuto;  // --charset
  bool noColor = false;              // NO_COLOR set and not empty
  // --status-line
  StatusLineMode statusLine = StatusLineMode::kAuto;

  std::optional<std::string> clock;  // --clock "YYYY-MM-DD HH:MM:SS"
  std::string reportFile;            // --report; "-" for standard output
  std::string recordKeysFile;        // --record-keys
  std::string recordFile;            // --record (asciicast v2, or an animated GIF)
  bool show = false;                 // --show
  int keyDelayMs = 0;                // --key-delay

  // The key script, read before the run; null: keysFile is read as the run starts.
  std::shared_ptr<const std::string> keysText;
};

}  // namespace machine
