/*
 * Holds the option table and the handlers its rows name, which check one option's value and store
 * it in the configuration. A handler returns true to let parsing go on and false once an error is
 * set; those for help and version also raise the stop flag. Handlers run in command line order and
 * cannot know what follows, so marks such as modeGiven and driveB are left for the check that runs
 * after all options are read. The table's order is also the order of the help text, with headings
 * as rows that have no name.
 */
#include "machine/command_line_options.h"

#include <cctype>
#include <iterator>

#include "machine/command_line_values.h"
#include "machine/dos/dos_path.h"
#include "machine/memory.h"

namespace machine {
namespace {

// These limits are also spelled out in the error texts of OnMemory and OnHeap, so a change here
// needs one there.
constexpr size_t kMinMemory = 1024;
constexpr size_t kMinHeap = 4 * 1024;
constexpr size_t kMaxHeap = 64 * 1024 * 1024;
constexpr int kMaxKeyDelayMs = 60000;
constexpr int kMaxScreenScale = 4;

std::string Opt(const OptionParse& p) { return std::string(p.option); }

// Serves both -A and -B. Repeated options append to the drive's box, so the order on the command
// line is the order of the media.
bool OnFloppy(OptionParse& p, std::string_view v) {
  if (v.empty()) return p.Fail(Opt(p) + " needs a medium or directory");
  MediumArg mediumArg;
  // ParseMedium gets the error string itself, so nothing is added to its message here.
  if (!ParseMedium(v, &mediumArg, &p.cl.error)) return false;
  // These two settings get through the parser as part of a MediumArg, but a floppy has no use for
  // them, so they are refused by hand.
  if (mediumArg.size || mediumArg.partition)
    return p.Fail("size= and partition= are hard-disk settings: " + mediumArg.path);
  MachineConfig& c = p.cl.config;
  bool b = p.option[1] == 'B';
  (b ? c.boxB : c.boxA).push_back(mediumArg);
  // Finish uses this to default to two floppy drives and to refuse an explicit --floppies 1.
  if (b) c.driveB = true;
  return true;
}

bool OnFixed(OptionParse& p, std::string_view v) {
  // One table row covers -C to -Z, so the letter has to come from the option as it was typed.
  char letter = p.option[1];
  // Unlike a floppy box, a fixed drive has a single disk: "-C one -D two" is accepted, "-C one -C
  // two" is not.
  for (const FixedDriveArg& f : p.cl.config.fixed)
    if (f.letter == letter) return p.Fail(std::string("drive ") + letter + ": given twice");
  if (v.empty()) return p.Fail(Opt(p) + " needs a directory or image");
  MediumArg mediumArg;
  if (!ParseFixedMedium(v, &mediumArg, &p.cl.error)) return false;
  p.cl.config.fixed.push_back({letter, mediumArg.path, mediumArg});
  return true;
}

bool OnFloppies(OptionParse& p, std::string_view v) {
  if (v != "1" && v != "2") return p.Fail("--floppies takes 1 or 2");
  // The value is exactly one character here, so '2' - '0' gives 2.
  p.cl.config.floppies = v[0] - '0';
  // Lets Finish tell a chosen 1 from the default 1, which matters once -B is given.
  p.floppiesGiven = true;
  return true;
}

bool OnDos(OptionParse& p, std::string_view v) {
  if (v != "2" && v != "3") return p.Fail("--dos takes 2 or 3");
  p.cl.config.dosMajor = v[0] - '0';
  return true;
}

bool OnDisplay(OptionParse& p, std::string_view v) {
  // A reference into the configuration, so with a repeated option the last value stands. The names
  // are compared exactly, and "Mono" is refused.
  Display& d = p.cl.config.display;
  if (v == "color")
    d = Display::kColor;
  else if (v == "mono")
    d = Display::kMono;
  else if (v == "cga")
    d = Display::kCga;
  else
    return p.Fail("--display takes color, mono or cga");
  return true;
}

bool OnMode(OptionParse& p, std::string_view v) {
  // Only the number is read here. Whether the display has the mode is decided in Finish, since
  // --display may come later: "--mode 7 --display mono" is valid.
  if (!ParseInt(v, &p.cl.config.mode)) return p.Fail("--mode takes a video mode number");
  p.modeGiven = true;
  return true;
}

// A DOS path with a drive, as --start and --cwd take it; dirLength is the
// length of the directory it makes current, after "X:\".
bool DosPath(OptionParse& p, std::string_view v, size_t dirLength, const char* example,
             std::string* out) {
  // The form is tested first, because the last message quotes the first three characters as drive
  // and root. The result is stored after all three tests, so a refused path leaves the earlier
  // setting in place.
  if (!IsDosPathWithDrive(v))
    return p.Fail(Opt(p) + " takes a DOS path with a drive, like " + example);
  if (v.size() > kMaxPathText)
    return p.Fail(Opt(p) + " path is longer than DOS allows (at most " +
                  std::to_string(kMaxPathText) + " characters)");
  if (dirLength > kMaxCurrentDir)
    return p.Fail(Opt(p) + " path has a directory longer than DOS allows (at most " +
                  std::to_string(kMaxCurrentDir) + " characters after " +
                  std::string(v.substr(0, 3)) + ")");
  *out = std::string(v);
  return true;
}

bool OnStart(OptionParse& p, std::string_view v) {
  size_t cut = v.find_last_of('\\');
  // Counts the characters between "X:\" and the last backslash. In "A:\SUB\PROG.EXE" that
  // backslash is at index 6, giving 3 for SUB; in "A:\PROG.EXE" it is at 2, giving 0. The test
  // against 3 also keeps the unsigned subtraction from wrapping.
  size_t dir = cut == std::string_view::npos || cut < 3 ? 0 : cut - 3;
  return DosPath(p, v, dir, "A:\\TARNINST.EXE", &p.cl.config.startPath);
}

bool OnCwd(OptionParse& p, std::string_view v) {
  // A closing backslash is not counted: "A:\SUB" gives 6 - 3 = 3 and "A:\SUB\" gives 7 - 3 - 1 =
  // 3. The size test gives 0 for the bare root and keeps shorter texts from wrapping below zero.
  size_t dir = v.size() > 3 ? v.size() - 3 - (v.back() == '\\') : 0;
  return DosPath(p, v, dir, "A:\\", &p.cl.config.cwd);
}

bool OnMemory(OptionParse& p, std::string_view v) {
  // The size is parsed straight into the configuration and its range is tested afterwards, so a
  // refused value can remain there. The configuration counts only while the error text is empty.
  size_t& m = p.cl.config.memory;
  if (!ParseSize(v, &m)) return p.Fail("--memory takes a size like 512K");
  if (m < kMinMemory || m > Memory::kMaxBlockBytes)
    return p.Fail("--memory must lie between 1K and 624K");
  return true;
}

bool OnHeap(OptionParse& p, std::string_view v) {
  size_t& h = p.cl.config.heap;
  if (!ParseSize(v, &h)) return p.Fail("--heap takes a size like 48K");
  // The heap has limits of its own, 4096 to 67108864 bytes, and is not held to the maximum of
  // --memory.
  if (h < kMinHeap || h > kMaxHeap) return p.Fail("--heap must lie between 4K and 64M");
  return true;
}

// The assignment has the value true, so one expression stores the flag and reports success. The
// other options without a value work the same way.
bool OnAutoDisks(OptionParse& p, std::string_view) { return p.cl.config.autoDisks = true; }

// An option that names a host file or directory.
bool HostPath(OptionParse& p, std::string_view v, const char* what, std::string* out) {
  // An empty value comes from "--keys=" or from an option at the end of the command line. Nothing
  // else is tested: the file is not opened, and a lone "-" passes as ordinary text.
  if (v.empty()) return p.Fail(Opt(p) + " needs " + what);
  *out = std::string(v);
  return true;
}

bool OnKeys(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a key script file", &p.cl.config.keysFile);
}

bool OnScreen(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a file", &p.cl.config.screenFile);
}

bool OnScreens(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a directory", &p.cl.config.screensDir);
}

// Parses into a local set of bits and stores it only when the whole list is good. A later
// --screen-format replaces the earlier one and does not add to it.
bool OnScreenFormat(OptionParse& p, std::string_view v) {
  struct Name {
    std::string_view name;
    unsigned bit;
  };
  static constexpr Name kFormats[] = {{"txt", kScreenTxt},
                                      {"png", kScreenPng},
                                      {"html", kScreenHtml},
                                      {"ansi", kScreenAnsi},
                                      {"ansi-utf8", kScreenAnsiUtf8}};
  unsigned bits = 0;
  while (true) {
    size_t comma = v.find(',');
    // Without a comma substr takes the rest, the last item. "txt,png" gives "txt", then "png";
    // "txt," leaves an empty item, which matches no name and is refused, as an empty list is.
    std::string_view item = v.substr(0, comma);
    // 0 marks a name that was not found, so no format constant may be 0.
    unsigned bit = 0;
    for (const Name& f : kFormats)
      if (f.name == item) bit = f.bit;
    if (!bit)
      return p.Fail("--screen-format takes a list of txt, png, html, ansi and ansi-utf8, not '" +
                    std::string(item) + "'");
    // A name given twice has no further effect, since its bits are already set.
    bits |= bit;
    // This is the way out for a good list, and it must come before remove_prefix, which needs a
    // comma to step over.
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
  }
  p.cl.config.screenFormats = bits;
  return true;
}

bool OnAttrs(OptionParse& p, std::string_view) { return p.cl.config.attrs = true; }

bool OnScreenStatus(OptionParse& p, std::string_view) { return p.cl.config.screenStatus = true; }

bool OnPicture(OptionParse& p, std::string_view v) {
  if (v == "adapter")
    p.cl.config.picture = PictureStyle::kAdapter;
  else if (v == "plain")
    p.cl.config.picture = PictureStyle::kPlain;
  else
    return p.Fail("--picture takes adapter or plain");
  return true;
}

bool OnMonoColour(OptionParse& p, std::string_view v) {
  if (!ParsePhosphor(v, &p.cl.config.monoColour))
    return p.Fail("--mono-colour takes green, amber or white");
  return true;
}

bool OnScreenScale(OptionParse& p, std::string_view v) {
  int& n = p.cl.config.screenScale;
  // Both ends are tested: 1 and 4 pass, 0 and 5 are refused. The upper limit also goes into the
  // message from the constant, so the two cannot drift apart, but the help text in the table
  // repeats it by hand.
  if (!ParseInt(v, &n) || n < 1 || n > kMaxScreenScale)
    return p.Fail("--screen-scale takes a whole number from 1 to " +
                  std::to_string(kMaxScreenScale));
  return true;
}

bool OnFont(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a font file (PSF)", &p.cl.config.fontFile);
}

bool OnShow(OptionParse& p, std::string_view) { return p.cl.config.show = true; }

bool OnKeyDelay(OptionParse& p, std::string_view v) {
  int& ms = p.cl.config.keyDelayMs;
  // The longest delay is one minute: 60000 passes and 60001 is refused.
  if (!ParseInt(v, &ms) || ms > kMaxKeyDelayMs)
    return p.Fail("--key-delay takes milliseconds from 0 to " + std::to_string(kMaxKeyDelayMs));
  return true;
}

bool OnCharset(OptionParse& p, std::string_view v) {
  if (!ParseCharset(v, &p.cl.config.charset)) return p.Fail("--charset takes utf8, acs or ascii");
  return true;
}

bool OnStatusLine(OptionParse& p, std::string_view v) {
  StatusLineMode& m = p.cl.config.statusLine;
  if (v == "auto")
    m = StatusLineMode::kAuto;
  else if (v == "on")
    m = StatusLineMode::kOn;
  else if (v == "off")
    m = StatusLineMode::kOff;
  else
    return p.Fail("--status-line takes auto, on or off");
  return true;
}

bool OnClock(OptionParse& p, std::string_view v) {
  // Checking here makes a bad time a command line error, before a machine is set up. The value is
  // still kept as text, the form in which MachineClock::SetFor takes it.
  if (!IsClockText(v))
    return p.Fail("--clock takes a local time like \"1991-04-01 09:30:00\" (years 1980 to 2107)");
  p.cl.config.clock = std::string(v);
  return true;
}

bool OnReport(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a file (or - for standard output)", &p.cl.config.reportFile);
}

bool OnRecordKeys(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a file", &p.cl.config.recordKeysFile);
}

bool OnRecord(OptionParse& p, std::string_view v) {
  return HostPath(p, v, "a file", &p.cl.config.recordFile);
}

// The chained assignment sets both flags and returns true. The stop flag ends the loop in
// ParseCommandLine, so arguments after --help are not read, while an error before it has already
// ended the parse.
bool OnHelp(OptionParse& p, std::string_view) { return p.stop = p.cl.help = true; }

bool OnVersion(OptionParse& p, std::string_view) { return p.stop = p.cl.version = true; }

// Positional rows give name, argument, help and handler; designated ones skip fields or set the
// later ones. A null argument means the option takes no value, and the parser then refuses one. A
// row with a name needs a handler, because the parser calls it without a test. New options belong
// under the heading where the help should list them, and a new name that starts like an existing
// one can make abbreviations ambiguous that worked before.
const Option kOptions[] = {
    {.help = "Usage: tarninst [OPTION]...\n"
             "Runs the Tarnwell 3 installation program on an emulated PC with DOS.\n"
             "\n"
             "The machine:"},
    {"-A", "MEDIUM",
     "add a medium to the box of floppy drive A: (repeatable);\n"
     "the first one given is in the drive at start",
     OnFloppy},
    {"-B", "MEDIUM", "the same for drive B: (gives the machine two floppy drives)", OnFloppy},
    {.name = "-C",
     .argument = "DISK",
     .help = "a fixed disk: a host directory or a hard-disk image",
     .handler = OnFixed,
     .lastLetter = 'Z'},
    {"--floppies", "1|2", "floppy drives in the BIOS equipment word", OnFloppies},
    {"--dos", "2|3", "DOS major version (default 3)", OnDos},
    {"--display", "color|mono|cga", "display adapter (default color)", OnDisplay},
    {"--mode", "N", "video mode at start (default 3, or 7 on mono)", OnMode},
    {"--start", "PATH", "the program's own DOS path (default A:\\TARNINST.EXE)", OnStart},
    {"--cwd", "PATH", "current drive and directory at start (default: that of --start)", OnCwd},
    {"--memory", "SIZE", "memory DOS gives as one block (default 512K, at most 624K)", OnMemory},
    {"--heap", "SIZE", "the data heap for records and texts (default 48K)", OnHeap},
    {"--auto-disks", nullptr, "put the disk the installer asks for into the drive", OnAutoDisks},
    {.help = "\n"
             "MEDIUM is a floppy image file or a host directory, with optional settings:\n"
             "  PATH[,label=NAME][,format=160K|180K|320K|360K|720K|1.2M|1.44M][,ro][,new]\n"
             "  new creates a freshly formatted image file (never over an existing file);\n"
             "  format= of an existing image must be its own;\n"
             "  a comma in PATH is written ,,\n"
             "DISK is a host directory or a hard-disk image, with optional settings:\n"
             "  PATH[,ro][,partition=1-4][,new[,size=SIZE]]\n"
             "  new creates a partitioned, formatted image (size default 32M, at most 2048M).\n"
             "SIZE is a byte count with an optional K or M suffix.\n"
             "\n"
             "Unattended runs:"},
    {"--keys", "FILE",
     "feed the keyboard from a key script instead of the terminal\n"
     "(- for standard input; a file, pipe or device, at most 16 MB)",
     OnKeys},
    {"--screen", "FILE",
     "write the screen as it stands at exit, in the format its name ends in\n"
     "(.png, .html, .ans, .utf8.ans, else text; - for standard output)",
     OnScreen},
    {"--screens", "DIR", "write the screen at every key wait (0001.txt, 0002.txt, ...)", OnScreens},
    {"--screen-format", "LIST",
     "formats of the --screens files, comma-separated from txt, png,\n"
     "html, ansi and ansi-utf8 (default txt); png adds the contact\n"
     "sheet index.png, html the gallery index.html",
     OnScreenFormat},
    {"--attrs", nullptr, "add the attribute bytes to screen files", OnAttrs},
    {"--screen-status", nullptr, "add the status line under the screen in text, PNG and HTML files",
     OnScreenStatus},
    {"--picture", "adapter|plain",
     "pictures as the --display adapter drew them (default), or plain\n"
     "640 x 400 ones of 8 x 16 Terminus cells",
     OnPicture},
    {"--mono-colour", "green|amber|white", "the phosphor of mono pictures (default green)",
     OnMonoColour},
    {"--screen-scale", "N", "draw each pixel of a picture as N x N (1 to 4, default 1)",
     OnScreenScale},
    {"--font", "FILE", "draw pictures with this PSF font (8 columns, the cell's rows)", OnFont},
    {"--show", nullptr, "draw the screen in the terminal as an unattended run goes", OnShow},
    {"--key-delay", "MS", "wait MS milliseconds before each scripted key", OnKeyDelay},
    {.help = "\nThe terminal:"},
    {"--charset", "utf8|acs|ascii",
     "how code page 437 reaches the terminal: Unicode, the terminal's\n"
     "line-drawing set for the box characters, or plain ASCII\n"
     "(default utf8 in a UTF-8 locale, else acs)",
     OnCharset},
    {"--status-line", "auto|on|off",
     "the line below the PC screen: auto shows it when the\n"
     "terminal has 26 rows, on always (the terminal must have\n"
     "them), off never; hidden, it shows while F11 is held and\n"
     "in the disk menu (default auto)",
     OnStatusLine},
    {.help = "\nRecords of a run:"},
    {"--clock", "\"YYYY-MM-DD HH:MM:SS\"",
     "the DOS date and time read this local time throughout the run\n"
     "(default: SOURCE_DATE_EPOCH if set, else the host clock)",
     OnClock},
    {"--report", "FILE", "at exit, write a JSON report of the run (- for standard output)",
     OnReport},
    {"--record-keys", "FILE", "write what the user does in an interactive run as a key script",
     OnRecordKeys},
    {"--record", "FILE",
     "record the screen as the terminal shows it (asciicast v2), or\n"
     "for a FILE ending in .gif as an animated picture",
     OnRecord},
    {.help = "\nInformation:"},
    {.name = "--help", .help = "show this text", .handler = OnHelp, .alias = "-h"},
    {"--version", nullptr, "print the version: tarninst VERSION", OnVersion},
    {.help = "\n"
             "Environment:\n"
             "  NO_COLOR         set and not empty: no colours in the terminal, only bold,\n"
             "                   underline and reverse video\n"
             "  TARNINST_FONT    the font file of pictures when --font is not given\n"},
    {.exitStatuses = true},
    {.help = "\n"
             "Machine keys: F12 or Ctrl-] disk menu, Ctrl-F4 or Ctrl-\\ next disks,\n"
             "Alt-F12 save the screen as tarninst-N.png and .txt, F11 (held) the\n"
             "status line while it is hidden."},
};

}  // namespace

// The span points at the static array, so the row pointers and names that the parser keeps stay
// valid for the whole run.
std::span<const Option> OptionTable() { return kOptions; }

}  // namespace machine
