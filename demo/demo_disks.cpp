// Writes a complete set of sample installation disks as directory media, with
// fixed contents and dates, and a text file with the command lines to use them.

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "demo/printer_disk.h"

namespace fs = std::filesystem;

namespace {

// A fixed local date and time; DOS shows host times in local time.
struct Stamp {
  // Calendar values as people write them, with the full year and months from 1; SetStamp turns
  // them into the offsets that std::tm wants.
  int year, month, day, hour, minute;
};

// The release files carry the time 1:03 for version 1.03.
constexpr Stamp kRelease = {1991, 5, 20, 1, 3};
constexpr Stamp kReadme = {1991, 5, 27, 10, 30};
constexpr Stamp kUtilities = {1990, 11, 8, 1, 0};
constexpr Stamp kSamples = {1991, 2, 14, 9, 12};

// One string, written to the disk byte for byte, so each line brings its own CR and LF. The paths
// are DOS paths from the root of the disk in use: \FONTS\*.FNT picks up FONTS/ROMAN.FNT of the
// tables below. The names after @Next have to agree with the labels WriteCommands gives the media.
// The closing 1Ah is the DOS end-of-file character.
const char* const kTagfile =
    "# Installation script of Tarnwell 3, version 1.03.\r\n"
    "# A floppy destination starts on a fresh disk.\r\n"
    "@NewDisk @Removable\r\n"
    "\\README\r\n"
    "\\TARN.EXE\r\n"
    "\\TARN.CFG\r\n"
    "\\TARN.HLP\r\n"
    "\r\n"
    "# @Subdir without a name writes what is staged, so that the class of\r\n"
    "# a floppy destination is known below: 360K disks take two of them.\r\n"
    "@Subdir\r\n"
    "@NewDisk @Low\r\n"
    "\\TARN.OVL\r\n"
    "@Subdir FONTS\r\n"
    "    \\FONTS\\*.FNT\r\n"
    "    \\FONTS\\HIRES\\*.FNT @VeryHigh\r\n"
    "@Subdir SHAPES\r\n"
    "    \\SHAPES\\*.SHP\r\n"
    "    @High \\EXTRA\\*.SHP\r\n"
    "# The clip-art library is too large for floppies.\r\n"
    "@Fixed @Subdir CLIPART\r\n"
    "    @Fixed \\CLIPART\\*.LIB\r\n"
    "@Subdir\r\n"
    "\r\n"
    "@Next \"Printer Disk\" PRINTER\r\n"
    "@Select\r\n"
    "@CopyKmxs\r\n"
    "\r\n"
    "@Next \"Utilities Disk\" UTILITY\r\n"
    "\\*.EXE\r\n"
    "@Subdir PFONTS\r\n"
    "    \\PFONTS\\*.PFN\r\n"
    "\r\n"
    "@Next \"Sample Disk\" SAMPLE\r\n"
    "@Subdir SAMPLES\r\n"
    "\\*.TCH\r\n"
    "\x1a";

// The lines carry no line ends, since Text adds them, and std::size counts them in main, so lines
// can be added freely. File names mentioned here repeat those of the tables below and have to be
// kept in step by hand.
const char* const kReadmeLines[] = {
    "                        TARNWELL 3  -  README",
    "",
    "This file holds late news about Tarnwell 3, version 1.03, that",
    "did not make it into the printed manual.  Use the arrow keys and",
    "PgUp and PgDn to move through it, and press Esc when you are done.",
    "",
    "WHAT'S NEW IN 1.03",
    "",
    "  * Organisation charts now keep their layout when a box is deleted.",
    "  * The Flow shape library has twelve new symbols for decisions,",
    "    documents and manual operations.",
    "  * Charts can be exported as PCX files at 300 dots per inch for",
    "    desktop publishers (see the PCXEXP utility below).",
    "  * Text in shapes can be imported from ASCII files written by word",
    "    processors (see the IMPORT utility below).",
    "  * Printing on laser printers is up to twice as fast.",
    "",
    "MEMORY",
    "",
    "Tarnwell 3 needs 512K of memory; 640K is recommended for large",
    "charts.  Memory-resident programs reduce the size of the charts you",
    "can edit.  If Tarnwell reports \"Chart too large\", remove them.",
    "",
    "FONTS",
    "",
    "The screen fonts are installed in the FONTS directory.  On a hard",
    "disk and on 1.44M floppies the high-resolution fonts ROMANHI and",
    "SWISSHI are installed as well; they give smoother text in print",
    "preview.  The printer font files (*.PFN) go to the PFONTS directory.",
    "",
    "SHAPES",
    "",
    "The shape libraries BASIC, FLOW, ORG and NETWORK are installed in",
    "the SHAPES directory.  The extra libraries ELECTRIC and FLOOR need",
    "a 720K disk or larger and are not installed on 360K floppies.",
    "",
    "CLIP ART",
    "",
    "The symbol library SYMBOLS.LIB is installed on hard disks only.",
    "Floppy users can open it from the Program Disk with File Open.",
    "",
    "UTILITIES",
    "",
    "  IMPORT   file.txt chart.tch   reads an ASCII file into a chart.",
    "  PCXEXP   chart.tch file.pcx   writes a chart as a PCX picture.",
    "",
    "Both accept /? for a list of their options.",
    "",
    "PRINTERS",
    "",
    "If your printer was not in the list, choose a compatible model: most",
    "dot-matrix printers work with the IBM Graphics Printer driver, most",
    "laser printers with the HP LaserJet driver.  To add printers later,",
    "run TARNINST from the directory where Tarnwell 3 is installed.",
    "",
    "TUTORIAL",
    "",
    "The tutorial uses the sample charts in the SAMPLES directory:",
    "ORGCHART, FLOWCHRT, NETWORK, SALES and TIMELINE.  Start it from the",
    "Help menu.",
    "",
    "Thank you for choosing Tarnwell 3.",
};

// Written as it stands, without passing through Text, hence the CR and LF in each line.
const char* const kConfig =
    "; Tarnwell 3 settings\r\n"
    "display=auto\r\n"
    "printer=none\r\n"
    "port=LPT1\r\n"
    "paper=letter\r\n"
    "units=inches\r\n"
    "grid=on\r\n"
    "snap=0.125\r\n"
    "fonts=FONTS\r\n"
    "shapes=SHAPES\r\n";

// Deterministic file contents: a fixed generator seeded from the file's name.
class Bytes {
 public:
  // An FNV-1a hash of the name becomes the starting state. The cast keeps characters above 127
  // from being sign-extended where char is signed, which would change the bytes from one host to
  // another.
  explicit Bytes(const std::string& seed) {
    for (char c : seed) state_ = (state_ ^ uint8_t(c)) * 0x100000001B3ull;
  }
  // A SplitMix64 step: the state advances by an odd constant and a mixed copy of it gives the
  // byte, while the state itself is never mixed. Unsigned arithmetic wraps, so the sequence is the
  // same on every host.
  uint8_t Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint8_t(z ^ (z >> 31));
  }

 private:
  uint64_t state_ = 0xCBF29CE484222325ull;
};

// A binary file of size bytes behind a header: an EXE header for programs, a
// signature and name for data files.
std::string Binary(const std::string& name, const std::string& signature, size_t size) {
  std::string data;
  if (signature == "MZ") {
    // The EXE header gives the length as a count of 512-byte pages, rounded up, and the bytes used
    // in the last one. TARN.EXE with 248736 bytes has 486 pages and 416 bytes in the last;
    // IMPORT.EXE with 38912 fills 76 pages exactly, and its 0 stands for a full last page.
    size_t pages = (size + 511) / 512;
    size_t last = size % 512;
    // Both words are stored low byte first, as the 8086 reads them: 416 is 01A0h and becomes A0
    // 01.
    data = {'M', 'Z', char(last & 0xFF), char(last >> 8), char(pages & 0xFF), char(pages >> 8)};
  } else {
    // The zero is appended as a character, so it becomes part of the data; as a string literal it
    // would add nothing. For FONTS/ROMAN.FNT the header takes 4 + 1 + 15 + 1 = 21 bytes.
    data = signature + '\x1a' + name + '\0';
  }
  // The seed is the whole path below the disk, so renaming or moving a file in a table changes its
  // contents as well.
  Bytes bytes(name);
  while (data.size() < size) data += char(bytes.Next());
  // Matters only when the header alone is longer than size: it is then cut, so the result has
  // exactly size bytes in every case.
  data.resize(size);
  return data;
}

// The last line gets its CR and LF too.
std::string Text(const char* const* lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string(lines[i]) + "\r\n";
  return text;
}

void SetStamp(const fs::path& path, const Stamp& s) {
  std::tm tm = {};
  tm.tm_year = s.year - 1900;
  tm.tm_mon = s.month - 1;
  tm.tm_mday = s.day;
  tm.tm_hour = s.hour;
  tm.tm_min = s.minute;
  // Lets mktime find out whether daylight saving time applied on that date; a fixed 0 would move
  // summer stamps by an hour in zones that observe it.
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // Sets both the access and the modification time. A failure is only reported, since the contents
  // are already in place and the run can go on.
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    std::fprintf(stderr, "tarn_demo: cannot set the date of %s\n", path.c_str());
}

// The name may contain directories, as in FONTS/HIRES/ROMANHI.FNT; they are made as needed. An
// existing file is replaced.
void Write(const fs::path& disk, const std::string& name, const std::string& bytes,
           const Stamp& stamp) {
  fs::path path = disk / name;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes the last buffered bytes, so the test below also catches a disk that fills up
  // at the end. The stamp has to wait for the close as well, because a later write would set a new
  // modification time.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  SetStamp(path, stamp);
}

struct DemoFile {
  const char* name;  // host path below the disk, upper case as DOS shows it
  const char* signature;
  // The length of the finished file, header included.
  size_t size;
};

// The Program Disk. SYMBOLS.LIB is larger than the copy buffer of a 512K
// machine, so it is copied in pieces; FONTLIST.DOC matches no script line.
const DemoFile kProgramFiles[] = {
    {"TARN.EXE", "MZ", 248736},
    {"TARN.OVL", "TARN OVL", 96512},
    {"TARN.HLP", "TARN HLP", 41216},
    {"FONTS/ROMAN.FNT", "TFNT", 12544},
    {"FONTS/SWISS.FNT", "TFNT", 11776},
    {"FONTS/SCRIPT.FNT", "TFNT", 13312},
    {"FONTS/MONO.FNT", "TFNT", 10240},
    {"FONTS/FONTLIST.DOC", "TDOC", 2310},
    {"FONTS/HIRES/ROMANHI.FNT", "TFNT", 31744},
    {"FONTS/HIRES/SWISSHI.FNT", "TFNT", 29696},
    {"SHAPES/BASIC.SHP", "TSHP", 8448},
    {"SHAPES/FLOW.SHP", "TSHP", 9216},
    {"SHAPES/ORG.SHP", "TSHP", 6656},
    {"SHAPES/NETWORK.SHP", "TSHP", 7936},
    {"EXTRA/ELECTRIC.SHP", "TSHP", 11520},
    {"EXTRA/FLOOR.SHP", "TSHP", 12800},
    {"CLIPART/SYMBOLS.LIB", "TLIB", 563200},
};

const DemoFile kUtilityFiles[] = {
    {"IMPORT.EXE", "MZ", 38912},         {"PCXEXP.EXE", "MZ", 27648},
    {"PFONTS/ROMAN.PFN", "TPFN", 5120},  {"PFONTS/SWISS.PFN", "TPFN", 4864},
    {"PFONTS/GOTHIC.PFN", "TPFN", 5376},
};

const DemoFile kSampleFiles[] = {
    {"ORGCHART.TCH", "TCH3", 3584}, {"FLOWCHRT.TCH", "TCH3", 4096}, {"NETWORK.TCH", "TCH3", 3072},
    {"SALES.TCH", "TCH3", 2816},    {"TIMELINE.TCH", "TCH3", 3328},
};

// N is deduced from the table, so a table can grow without a count to maintain.
template <size_t N>
void WriteFiles(const fs::path& disk, const DemoFile (&files)[N], const Stamp& stamp) {
  for (const DemoFile& f : files) Write(disk, f.name, Binary(f.name, f.signature, f.size), stamp);
}

// A directory the generator owns is emptied first, so that a rerun gives the same disks.
fs::path FreshDisk(const fs::path& out, const char* name) {
  // The name must not be empty: the path would then be the output directory itself, and remove_all
  // would take every disk. A directory that does not exist yet is no error for remove_all.
  fs::path disk = out / name;
  fs::remove_all(disk);
  fs::create_directories(disk);
  return disk;
}

// An argument as a shell reads it back: in single quotes unless it is plain.
std::string Quote(const std::string& arg) {
  // An empty argument needs its quotes, or the shell would drop it.
  bool plain = !arg.empty();
  for (char c : arg)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_./,=:+-", c)) plain = false;
  if (plain) return arg;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// -X PATH,SETTINGS for each medium (a comma of the path doubled), quoted for the shell.
std::string Media(const std::string& out, char drive,
                  const std::vector<std::pair<std::string, std::string>>& media) {
  std::string args;
  for (const auto& [name, settings] : media) {
    std::string path;
    // Only the path is doubled; the settings are joined afterwards, so their commas still
    // separate. With out "a,b" the sample disk gives a,,b/sample,label=SAMPLE.
    for (char c : out + "/" + name) path += c == ',' ? std::string(",,") : std::string(1, c);
    args += std::string(" -") + drive + " " + Quote(path + settings);
  }
  return args;
}

// The paths are built on out as the user gave it, so with a relative directory the commands work
// only from the directory the generator was run in. Media starts each item with a space, which is
// why none follows tarninst in the texts.
void WriteCommands(const std::string& out) {
  // The disks stand in the order in which the script asks for them.
  std::string sources = Media(out, 'A',
                              {{"program", ",label=PROGRAM"},
                               {"printer", ",label=PRINTER"},
                               {"utility", ",label=UTILITY"},
                               {"sample", ",label=SAMPLE"}});
  std::vector<std::pair<std::string, std::string>> blanks;
  // These names have to match the blank directories main creates.
  for (int i = 1; i <= 3; ++i) blanks.push_back({"blank" + std::to_string(i), ",format=360K"});
  std::string harddisk = Media(out, 'C', {{"harddisk", ""}});
  std::ofstream f(fs::path(out) / "commands.txt", std::ios::trunc);
  f << "Tarnwell 3 demo installation disks\n"
       "\n"
       "The directory media report the labels given here; the installer asks for\n"
       "each disk by its label. Change disks with F12, or add --auto-disks.\n"
       "\n"
       "Installation onto a hard disk (C:\\TARN3 in "
    << out << "/harddisk):\n\n  tarninst" << sources << harddisk
    << "\n\n"
       "Installation onto 360K floppies in drive B: (answer B: at the destination):\n"
       "\n  tarninst"
    << sources << Media(out, 'B', blanks)
    << "\n\n"
       "The same without a hard disk and with one floppy drive, the disks changed\n"
       "by the machine:\n"
       "\n  tarninst --auto-disks"
    << sources << Media(out, 'A', blanks)
    << "\n\n"
       "Adding printers later, from the installed directory:\n"
       "\n  tarninst"
    << Media(out, 'A', {{"printer", ",label=PRINTER"}}) << harddisk << " --start "
    << Quote("C:\\TARN3\\TARNINST.EXE") << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "build/demo";
  try {
    fs::create_directories(out);

    // Each disk is emptied before its first file is written; calling FreshDisk later would delete
    // what is already there.
    fs::path program = FreshDisk(out, "program");
    // These three have readable contents and so are missing from kProgramFiles, which gets
    // generated bytes.
    Write(program, "TAGFILE", kTagfile, kRelease);
    Write(program, "README", Text(kReadmeLines, std::size(kReadmeLines)), kReadme);
    Write(program, "TARN.CFG", kConfig, kRelease);
    WriteFiles(program, kProgramFiles, kRelease);

    // Emptied here because WriteDemoPrinterDisk creates and overwrites but does not remove old
    // files.
    WriteDemoPrinterDisk(FreshDisk(out, "printer").string());

    WriteFiles(FreshDisk(out, "utility"), kUtilityFiles, kUtilities);
    WriteFiles(FreshDisk(out, "sample"), kSampleFiles, kSamples);

    // These stay empty for the installer to fill. A rerun therefore also wipes an installation
    // made in harddisk.
    for (const char* blank : {"blank1", "blank2", "blank3", "harddisk"}) FreshDisk(out, blank);
    WriteCommands(out);
  } catch (const std::exception& e) {
    // Failed writes and std::filesystem errors both end here. Disks written so far remain, and the
    // next run starts them afresh.
    std::fprintf(stderr, "tarn_demo: %s\n", e.what());
    return 1;
  }
  std::printf("tarn_demo: disks written to %s (see commands.txt)\n", out.c_str());
  return 0;
}
