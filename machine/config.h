#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace machine {

enum class Display { kColor, kMono, kCga };

// One medium of a floppy drive's box, as the command line names it.
struct MediumSpec {
  std::string path;
  std::optional<std::string> label;  // label=, at most 11 characters
  std::string format = "1.44M";      // format=; a directory medium's geometry, a new image's format
  bool formatGiven = false;
  bool readOnly = false;  // ro
  bool create = false;    // new
};

struct FixedDriveSpec {
  char letter;  // 'C' to 'Z'
  std::string dir;
};

// The emulated PC, as the command line describes it.
struct MachineConfig {
  std::vector<MediumSpec> boxA;
  std::vector<MediumSpec> boxB;
  bool driveB = false;  // -B given
  std::vector<FixedDriveSpec> fixed;
  int floppies = 1;  // floppy drives in the equipment word
  int dosMajor = 3;
  Display display = Display::kColor;
  int mode = 3;
  std::string startPath = "A:\\TARNINST.EXE";
  std::string cwd;  // empty: the directory of startPath
  size_t memory = 512 * 1024;
  size_t heap = 48 * 1024;
  bool autoDisks = false;

  std::string keysFile;    // --keys: unattended when set
  std::string screenFile;  // --screen
  std::string screensDir;  // --screens
  bool attrs = false;      // --attrs
};

}  // namespace machine
