#include "machine/command_line.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "machine/bios/video.h"
#include "machine/frontend/screen_recorder.h"
#include "machine/media/floppy_format.h"
#include "machine/memory.h"

namespace machine {
namespace {

constexpr size_t kMinMemory = 1024;
constexpr size_t kMinHeap = 4 * 1024;
constexpr size_t kMaxHeap = 64 * 1024 * 1024;

// A byte count with an optional K or M suffix (1024-based).
bool ParseSize(std::string_view text, size_t* out) {
  if (text.empty()) return false;
  size_t value = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + size_t(text[i] - '0');
    if (value > (size_t(1) << 40)) return false;
  }
  if (i == 0) return false;
  if (i + 1 == text.size()) {
    char s = char(std::toupper(static_cast<unsigned char>(text[i])));
    if (s == 'K')
      value *= 1024;
    else if (s == 'M')
      value *= 1024 * 1024;
    else
      return false;
  } else if (i != text.size()) {
    return false;
  }
  *out = value;
  return true;
}

bool ParseInt(std::string_view text, int* out) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// PATH[,label=NAME][,format=F][,ro][,new]
bool ParseMedium(std::string_view text, MediumSpec* mediumSpec, std::string* error) {
  size_t comma = text.find(',');
  mediumSpec->path = std::string(text.substr(0, comma));
  if (mediumSpec->path.empty()) {
    *error = "medium '" + std::string(text) + "' has no path";
    return false;
  }
  while (comma != std::string_view::npos) {
    size_t next = text.find(',', comma + 1);
    std::string_view setting = text.substr(
        comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
    comma = next;
    if (setting == "ro") {
      mediumSpec->readOnly = true;
    } else if (setting == "new") {
      mediumSpec->create = true;
    } else if (setting.substr(0, 6) == "label=") {
      std::string label(setting.substr(6));
      if (label.empty() || label.size() > 11) {
        *error = "label of medium " + mediumSpec->path + " must have 1 to 11 characters";
        return false;
      }
      for (char c : label) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
          *error = "label of medium " + mediumSpec->path + " has a character DOS cannot show";
          return false;
        }
      }
      mediumSpec->label = label;
    } else if (setting.substr(0, 7) == "format=") {
      std::string format(setting.substr(7));
      const FloppyFormat* f = FindFloppyFormat(format);
      if (!f) {
        *error = "unknown format '" + format + "' for medium " + mediumSpec->path +
                 " (160K, 180K, 320K, 360K, 720K, 1.2M or 1.44M)";
        return false;
      }
      mediumSpec->format = std::string(f->name);
      mediumSpec->formatGiven = true;
    } else {
      *error = "unknown setting '" + std::string(setting) + "' for medium " + mediumSpec->path;
      return false;
    }
  }
  if (mediumSpec->create && mediumSpec->label) {
    *error = "a new medium has no label: " + mediumSpec->path;
    return false;
  }
  return true;
}

// A DOS path with a drive: "A:\TARNINST.EXE", "C:\TARN3".
bool IsDosPathWithDrive(std::string_view path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         path[2] == '\\';
}

}  // namespace

const char* UsageText() {
  return "Usage: tarninst [OPTION]...\n"
         "Runs the Tarnwell 3 installation program on an emulated PC with DOS.\n"
         "\n"
         "The machine:\n"
         "  -A MEDIUM        add a medium to the box of floppy drive A: (repeatable);\n"
         "                   the first one given is in the drive at start\n"
         "  -B MEDIUM        the same for drive B: (gives the machine two floppy drives)\n"
         "  -C DIR ... -Z DIR  a fixed disk drive backed by a host directory\n"
         "  --floppies 1|2   floppy drives in the BIOS equipment word\n"
         "  --dos 2|3        DOS major version (default 3)\n"
         "  --display color|mono|cga   display adapter (default color)\n"
         "  --mode N         video mode at start (default 3, or 7 on mono)\n"
         "  --start PATH     the program's own DOS path (default A:\\TARNINST.EXE)\n"
         "  --cwd PATH       current drive and directory at start (default: that of --start)\n"
         "  --memory SIZE    memory DOS gives as one block (default 512K, at most 624K)\n"
         "  --heap SIZE      the data heap for records and texts (default 48K)\n"
         "  --auto-disks     put the disk the installer asks for into the drive\n"
         "\n"
         "MEDIUM is a floppy image file or a host directory, with optional settings:\n"
         "  PATH[,label=NAME][,format=160K|180K|320K|360K|720K|1.2M|1.44M][,ro][,new]\n"
         "  new creates a freshly formatted image file (never over an existing file).\n"
         "SIZE is a byte count with an optional K or M suffix.\n"
         "\n"
         "Unattended runs:\n"
         "  --keys FILE      feed the keyboard from a key script instead of the terminal\n"
         "  --screen FILE    write the screen as it stands at exit\n"
         "  --screens DIR    write the screen at every key wait (0001.txt, 0002.txt, ...)\n"
         "  --attrs          add the attribute bytes to screen files\n"
         "  --screen-format LIST  formats of --screens files: txt,png,html,ansi (default txt);\n"
         "                   --screen FILE writes the one its extension names\n"
         "  --record FILE    record the run as an asciicast v2 file\n"
         "  --show           draw an unattended run in the terminal as it goes\n"
         "  --key-delay MS   wait before each scripted key\n"
         "  --help           show this text\n"
         "\n"
         "Exit status: 0 complete (or Ctrl-C), 1 Abort in the critical-error box,\n"
         "2-5 the installer's abort classes, 64 bad command line or medium,\n"
         "65 a failed expect, 70 internal error, 75 key script ran out.\n";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  MachineConfig& c = cl.config;
  bool floppiesGiven = false, modeGiven = false;
  auto fail = [&](std::string message) {
    cl.error = std::move(message);
    return cl;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view opt = argv[i];
    auto value = [&](std::string_view* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string_view v;
    if (opt == "--help" || opt == "-h") {
      cl.help = true;
      return cl;
    }
    if (opt.size() == 2 && opt[0] == '-' && std::isupper(static_cast<unsigned char>(opt[1]))) {
      char letter = opt[1];
      if (!value(&v)) return fail(std::string(opt) + " needs a medium or directory");
      if (letter == 'A' || letter == 'B') {
        MediumSpec mediumSpec;
        if (!ParseMedium(v, &mediumSpec, &cl.error)) return cl;
        (letter == 'A' ? c.boxA : c.boxB).push_back(mediumSpec);
        if (letter == 'B') c.driveB = true;
      } else {
        for (const FixedDriveSpec& f : c.fixed)
          if (f.letter == letter) return fail(std::string("drive ") + letter + ": given twice");
        if (v.empty()) return fail(std::string(opt) + " needs a directory");
        c.fixed.push_back({letter, std::string(v)});
      }
    } else if (opt == "--floppies") {
      if (!value(&v) || (v != "1" && v != "2")) return fail("--floppies takes 1 or 2");
      c.floppies = v[0] - '0';
      floppiesGiven = true;
    } else if (opt == "--dos") {
      if (!value(&v) || (v != "2" && v != "3")) return fail("--dos takes 2 or 3");
      c.dosMajor = v[0] - '0';
    } else if (opt == "--display") {
      if (!value(&v)) return fail("--display takes color, mono or cga");
      if (v == "color")
        c.display = Display::kColor;
      else if (v == "mono")
        c.display = Display::kMono;
      else if (v == "cga")
        c.display = Display::kCga;
      else
        return fail("--display takes color, mono or cga");
    } else if (opt == "--mode") {
      if (!value(&v) || !ParseInt(v, &c.mode)) return fail("--mode takes a video mode number");
      modeGiven = true;
    } else if (opt == "--start") {
      if (!value(&v) || !IsDosPathWithDrive(v) || v.size() >= 128)
        return fail("--start takes a DOS path with a drive, like A:\\TARNINST.EXE");
      c.startPath = std::string(v);
    } else if (opt == "--cwd") {
      if (!value(&v) || !IsDosPathWithDrive(v) || v.size() >= 128)
        return fail("--cwd takes a DOS path with a drive, like A:\\");
      c.cwd = std::string(v);
    } else if (opt == "--memory") {
      if (!value(&v) || !ParseSize(v, &c.memory)) return fail("--memory takes a size like 512K");
      if (c.memory < kMinMemory || c.memory > Memory::kMaxBlockBytes)
        return fail("--memory must lie between 1K and 624K");
    } else if (opt == "--heap") {
      if (!value(&v) || !ParseSize(v, &c.heap)) return fail("--heap takes a size like 48K");
      if (c.heap < kMinHeap || c.heap > kMaxHeap) return fail("--heap must lie between 4K and 64M");
    } else if (opt == "--auto-disks") {
      c.autoDisks = true;
    } else if (opt == "--keys") {
      if (!value(&v) || v.empty()) return fail("--keys needs a key script file");
      c.keysFile = std::string(v);
    } else if (opt == "--screen") {
      if (!value(&v) || v.empty()) return fail("--screen needs a file");
      c.screenFile = std::string(v);
    } else if (opt == "--screens") {
      if (!value(&v) || v.empty()) return fail("--screens needs a directory");
      c.screensDir = std::string(v);
    } else if (opt == "--attrs") {
      c.attrs = true;
    } else if (opt == "--screen-format") {
      if (!value(&v) || !ParseScreenFormats(std::string(v), &c.screenFormats))
        return fail("--screen-format takes a list of txt, png, html and ansi");
    } else if (opt == "--record") {
      if (!value(&v) || v.empty()) return fail("--record needs a file");
      c.recordFile = std::string(v);
    } else if (opt == "--show") {
      c.show = true;
    } else if (opt == "--key-delay") {
      if (!value(&v) || !ParseInt(v, &c.keyDelayMs) || c.keyDelayMs > 60000)
        return fail("--key-delay takes milliseconds from 0 to 60000");
    } else {
      return fail("unknown option '" + std::string(opt) + "'");
    }
  }
  if (!floppiesGiven) c.floppies = c.driveB ? 2 : 1;
  if (c.driveB && c.floppies < 2) return fail("-B needs a second floppy drive (--floppies 2)");
  if (!modeGiven) c.mode = c.display == Display::kMono ? 7 : 3;
  if (!IsTextModeOf(c.display, c.mode))
    return fail(c.display == Display::kMono ? "a mono display has only mode 7"
                                            : "--mode takes a text mode: 0, 1, 2 or 3");
  return cl;
}

}  // namespace machine
