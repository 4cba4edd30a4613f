#include "machine/frontend/terminal_presenter.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine/bios/pc_keys.h"
#include "machine/frontend/cp437.h"
#include "machine/frontend/disk_menu.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_recorder.h"
#include "machine/frontend/screenshot.h"
#include "machine/frontend/status_line.h"
#include "machine/machine.h"
#include "machine/media/floppy_format.h"

// Function-like curses macros (move, clear, timeout) would clash with C++ names.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace machine {
namespace {

constexpr int kScreenRows = Video::kRows;
constexpr int kScreenCols = 80;
constexpr int kStatusRow = kScreenRows;
constexpr auto kTickInterval = std::chrono::milliseconds(50);
constexpr int kWaitPollMs = 100;

// Keys of our own for sequences the terminal description may lack.
constexpr int kCodeCtrlHome = KEY_MAX + 0x300;
constexpr int kCodeCtrlEnd = KEY_MAX + 0x301;
constexpr int kCodeCtrlF4 = KEY_MAX + 0x302;

struct CursesKey {
  int code;
  uint16_t key;
};

constexpr CursesKey kCursesKeys[] = {
    {KEY_UP, kKeyUp},
    {KEY_DOWN, kKeyDown},
    {KEY_LEFT, kKeyLeft},
    {KEY_RIGHT, kKeyRight},
    {KEY_HOME, kKeyHome},
    {KEY_END, kKeyEnd},
    {KEY_PPAGE, kKeyPgUp},
    {KEY_NPAGE, kKeyPgDn},
    {KEY_IC, kKeyIns},
    {KEY_DC, kKeyDel},
    {KEY_BACKSPACE, kKeyBackspace},
    {KEY_ENTER, kKeyEnter},
    {KEY_A1, kKeyHome},
    {KEY_A3, kKeyPgUp},
    {KEY_B2, 0x4C00},
    {KEY_C1, kKeyEnd},
    {KEY_C3, kKeyPgDn},
    {KEY_BTAB, 0x0F00},
    {kCodeCtrlHome, kKeyCtrlHome},
    {kCodeCtrlEnd, kKeyCtrlEnd},
};

struct Sequence {
  const char* bytes;
  int code;
};

// Home, End and their Ctrl forms as xterm, rxvt and the console send them.
constexpr Sequence kSequences[] = {
    {"\033[1;5H", kCodeCtrlHome}, {"\033[1;5F", kCodeCtrlEnd}, {"\033O5H", kCodeCtrlHome},
    {"\033O5F", kCodeCtrlEnd},    {"\033[7^", kCodeCtrlHome},  {"\033[8^", kCodeCtrlEnd},
    {"\033[H", KEY_HOME},         {"\033[F", KEY_END},         {"\033OH", KEY_HOME},
    {"\033OF", KEY_END},          {"\033[1~", KEY_HOME},       {"\033[4~", KEY_END},
    {"\033[7~", KEY_HOME},        {"\033[8~", KEY_END},        {"\033[1;5S", kCodeCtrlF4},
    {"\033[14^", kCodeCtrlF4},
};

// Control characters the PC keyboard produces with Ctrl and a key other than a letter.
constexpr CursesKey kCtrlPunctuation[] = {
    {0x00, 0x0300}, {0x1C, 0x2B1C}, {0x1D, 0x1B1D}, {0x1E, 0x071E}, {0x1F, 0x0C1F},
};

// A character from the terminal as the PC key that types it; 0 for none.
uint16_t KeyForTyped(wint_t ch) {
  if (ch == 13) return kKeyEnter;
  if (ch == 9) return kKeyTab;
  if (ch == 8 || ch == 127) return kKeyBackspace;
  if (ch >= 1 && ch <= 26) return CtrlKey(char('a' + ch - 1));
  for (const CursesKey& c : kCtrlPunctuation)
    if (c.code == int(ch)) return c.key;
  if (ch < 32) return 0;
  return KeyForCodePoint(char32_t(ch));
}

// The PC's colours in the xterm 256-colour cube, and their nearest ANSI colour.
constexpr short kPcRgb[16] = {16, 19, 34, 37, 124, 127, 130, 145,
                              59, 63, 83, 87, 203, 207, 227, 231};
constexpr short kPcToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Colours { kNone, kEight, kSixteen, kCube };

volatile sig_atomic_t breakRequested = 0;
volatile sig_atomic_t cursesActive = 0;
char resetSequence[256];
size_t resetLength = 0;
termios shellModes;
bool haveShellModes = false;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction previousInt;
struct sigaction previousFatal[sizeof kFatalSignals / sizeof kFatalSignals[0]];

// Ctrl-Break: the terminal is in raw mode, so SIGINT comes only from outside.
void OnInterrupt(int) { breakRequested = 1; }

// Puts the terminal back as the shell had it and dies of the signal.
void OnFatal(int sig) {
  if (cursesActive && resetLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, resetSequence, resetLength);
    (void)ignored;
  }
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void AppendCapability(const char* name) {
  char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(s);
  if (resetLength + n >= sizeof resetSequence) return;
  std::memcpy(resetSequence + resetLength, s, n);
  resetLength += n;
}

void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &previousInt);
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    struct sigaction old {};
    sigaction(kFatalSignals[i], nullptr, &old);
    previousFatal[i] = old;
    // Leave faults to a handler already there (the sanitizers' reports).
    bool fault = kFatalSignals[i] == SIGSEGV || kFatalSignals[i] == SIGBUS ||
                 kFatalSignals[i] == SIGFPE || kFatalSignals[i] == SIGABRT;
    if (fault && old.sa_handler != SIG_DFL) continue;
    struct sigaction fatal {};
    fatal.sa_handler = OnFatal;
    sigemptyset(&fatal.sa_mask);
    sigaction(kFatalSignals[i], &fatal, nullptr);
  }
}

void RestoreSignals() {
  sigaction(SIGINT, &previousInt, nullptr);
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    sigaction(kFatalSignals[i], &previousFatal[i], nullptr);
}

// UTF-8 as wide characters (Linux wchar_t holds a code point); bad bytes as '?'.
std::wstring Wide(const std::string& s) {
  std::wstring out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    char32_t v = extra <= 0 ? b : char32_t(b & (0x3F >> extra));
    bool good = extra >= 0 && i + size_t(extra) < s.size();
    for (int k = 1; good && k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
      good = (c & 0xC0) == 0x80;
      v = (v << 6) | (c & 0x3F);
    }
    if (!good) {
      out += L'?';
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    out += (v < 0x20 || (v >= 0x7F && v < 0xA0)) ? L'?' : wchar_t(v);
  }
  return out;
}

// Wide-character output needs a UTF-8 character type.
void UseUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

struct TerminalPresenter::Impl {
  explicit Impl(Machine& m) : machine(m), recorder(m.config) {}

  Machine& machine;
  ScreenRecorder recorder;
  SCREEN* screen = nullptr;
  bool active = false;
  bool finished = false;
  Colours colours = Colours::kNone;
  std::vector<int32_t> shown = std::vector<int32_t>(kScreenRows * kScreenCols, -1);
  std::string shownStatus;
  std::string notice;  // shown instead of the status line until the next key
  MachineStatus status;
  bool tooSmall = false;
  int cursorMode = -1;
  std::chrono::steady_clock::time_point lastDraw;

  void Invalidate() {
    std::fill(shown.begin(), shown.end(), -1);
    shownStatus.clear();
    wclear(stdscr);
  }

  void SetUpColours() {
    if (!has_colors() || start_color() != OK) return;
    if (COLORS >= 256 && COLOR_PAIRS >= 129)
      colours = Colours::kCube;
    else if (COLORS >= 16 && COLOR_PAIRS >= 129)
      colours = Colours::kSixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 65)
      colours = Colours::kEight;
    else
      return;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        if (colours == Colours::kEight && fg >= 8) continue;
        init_pair(PairOf(fg, bg), Colour(fg), Colour(bg));
      }
    }
  }

  short Colour(int pc) const {
    if (colours == Colours::kCube) return kPcRgb[pc];
    if (colours == Colours::kSixteen) return short(kPcToAnsi[pc & 7] + (pc & 8 ? 8 : 0));
    return kPcToAnsi[pc & 7];
  }

  short PairOf(int fg, int bg) const {
    if (colours == Colours::kEight) return short(1 + bg * 8 + (fg & 7));
    return short(1 + bg * 16 + fg);
  }

  // The curses rendition of a PC attribute; blink is not shown.
  void Style(uint8_t attr, attr_t* a, short* pair) const {
    *a = A_NORMAL;
    *pair = 0;
    if (machine.video.display() == Display::kMono) {
      // The monochrome adapter: reverse, invisible, underline and intensity.
      int fg = attr & 7, bg = (attr >> 4) & 7;
      uint8_t bright = attr & 8;
      if (bg == 7 && fg == 0)
        attr = uint8_t(0x70 | bright);
      else if (bg == 0 && fg == 0)
        attr = 0x00;
      else {
        if (fg == 1 && bg == 0) *a |= A_UNDERLINE;
        attr = uint8_t(0x07 | bright);
      }
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    switch (colours) {
      case Colours::kNone:
        if (bg != 0) *a |= A_REVERSE;
        if (fg & 8) *a |= A_BOLD;
        break;
      case Colours::kEight:
        if (fg & 8) *a |= A_BOLD;
        *pair = PairOf(fg, bg);
        break;
      default:
        *pair = PairOf(fg, bg);
        break;
    }
  }

  void PutCell(int row, int col, wchar_t ch, uint8_t attr) {
    attr_t a;
    short pair;
    Style(attr, &a, &pair);
    wchar_t text[2] = {ch, L'\0'};
    cchar_t cc;
    setcchar(&cc, text, a, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);
  }

  void Start() {
    if (active) return;
    active = true;
    cursesActive = 1;
    Invalidate();
  }

  void RefreshDrives() { status = GatherStatus(machine); }

  void ShowTooSmall() {
    werase(stdscr);
    char line[160];
    std::snprintf(line, sizeof line,
                  "The PC screen needs a terminal of at least 80 x 26 characters; this one "
                  "has %d x %d. Enlarge it to go on.",
                  COLS, LINES);
    mvwaddstr(stdscr, 0, 0, line);
    wrefresh(stdscr);
  }

  void Render() {
    Start();
    if (LINES < kScreenRows + 1 || COLS < kScreenCols) {
      tooSmall = true;
      ShowTooSmall();
      lastDraw = std::chrono::steady_clock::now();
      return;
    }
    if (tooSmall) {
      tooSmall = false;
      Invalidate();
    }
    const Video& video = machine.video;
    const uint8_t* cells = video.Cells();
    int cols = video.Columns();
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenCols; ++col) {
        uint8_t ch = ' ', attr = 0x07;
        if (col < cols) {
          ch = cells[(row * cols + col) * 2];
          attr = cells[(row * cols + col) * 2 + 1];
        }
        int32_t value = ch | (attr << 8);
        int32_t& seen = shown[size_t(row * kScreenCols + col)];
        if (seen == value) continue;
        seen = value;
        PutCell(row, col, wchar_t(Cp437ToUnicode(ch)), attr);
      }
    }
    MachineStatus now = status;
    now.wantedDisk = Cp437Text(WantedDisk());
    now.bytesCopied = machine.dos.BytesWritten();
    std::string text = notice.empty() ? StatusLineText(now, kScreenCols) : notice;
    if (text != shownStatus) {
      shownStatus = text;
      std::wstring w = Wide(text);
      w.resize(kScreenCols, L' ');
      for (int col = 0; col < kScreenCols; ++col) PutCell(kStatusRow, col, w[size_t(col)], 0x70);
    }
    PlaceCursor();
    wrefresh(stdscr);
    recorder.Shown(machine.video, shownStatus);
    lastDraw = std::chrono::steady_clock::now();
  }

  void PlaceCursor() {
    const Video& video = machine.video;
    int row = video.CursorRow(), col = video.CursorCol();
    int mode = 0;
    if (video.CursorVisible() && row < kScreenRows && col < video.Columns()) {
      int start = video.CursorStart() & 0x1F, end = video.CursorEnd() & 0x1F;
      mode = (start <= end && end - start >= 3) ? 2 : 1;
      wmove(stdscr, row, col);
    } else {
      wmove(stdscr, kStatusRow, kScreenCols - 1);
    }
    if (mode != cursorMode) {
      cursorMode = mode;
      curs_set(mode);
    }
  }

  enum class Input { kNone, kKey, kMenu, kCycle, kResize, kShot };

  // One key from the terminal, waiting at most ms (0: only what is there).
  Input Read(int ms, uint16_t* key) {
    wtimeout(stdscr, ms);
    wint_t ch = 0;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) return Input::kNone;
    if (r == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) return Input::kResize;
      if (ch == KEY_F(12)) return Input::kMenu;
      // Shift-F12 (F24 in the terminal descriptions) saves the screen.
      if (ch == KEY_F(24)) return Input::kShot;
      // xterm's terminal description has Ctrl-F4 as F28.
      if (ch == kCodeCtrlF4 || ch == KEY_F(28)) return Input::kCycle;
      for (int n = 1; n <= 11; ++n) {
        if (int(ch) == KEY_F(n)) {
          *key = FunctionKey(n);
          return Input::kKey;
        }
      }
      for (const CursesKey& k : kCursesKeys) {
        if (k.code == int(ch)) {
          *key = k.key;
          return Input::kKey;
        }
      }
      return Input::kNone;
    }
    if (ch == 27) {
      // Alt-letter arrives as Esc and the letter at once; a lone Esc is Esc.
      wtimeout(stdscr, 0);
      wint_t next = 0;
      int r2 = wget_wch(stdscr, &next);
      if (r2 == OK && next < 128 && std::isalpha(int(next))) {
        *key = AltKey(char(next));
        return Input::kKey;
      }
      if (r2 == OK) unget_wch(wchar_t(next));
      if (r2 == KEY_CODE_YES) ungetch(int(next));
      *key = kKeyEsc;
      return Input::kKey;
    }
    uint16_t k = KeyForTyped(ch);
    if (k == 0) return Input::kNone;
    *key = k;
    return Input::kKey;
  }

  // A list in a box over the screen; the chosen index, or -1 for Esc.
  int Choose(const std::string& title, const std::vector<std::string>& lines, int selected) {
    std::vector<std::wstring> wide;
    // The title goes in blanks on the top border, two columns in.
    size_t width = Wide(title).size() + 6;
    for (const std::string& l : lines) {
      wide.push_back(Wide(l));
      width = std::max(width, wide.back().size() + 4);
    }
    width = std::min<size_t>(width, kScreenCols - 4);
    int h = int(lines.size()) + 4, w = int(width);
    int top = std::max(0, (kScreenRows - h) / 2), left = (kScreenCols - w) / 2;
    WINDOW* box = newwin(h, w, top, left);
    if (!box) return -1;
    keypad(box, TRUE);
    int result = -1;
    for (;;) {
      attr_t a;
      short pair;
      Style(0x70, &a, &pair);
      wattr_set(box, a, pair, nullptr);
      werase(box);
      box_set(box, 0, 0);
      mvwaddnwstr(box, 0, 2, Wide(" " + title + " ").c_str(), w - 4);
      for (size_t i = 0; i < wide.size(); ++i) {
        Style(int(i) == selected ? 0x1F : 0x70, &a, &pair);
        wattr_set(box, a, pair, nullptr);
        std::wstring row = wide[i];
        row.resize(size_t(w - 4), L' ');
        mvwaddnwstr(box, int(i) + 2, 2, row.c_str(), w - 4);
      }
      wrefresh(box);
      wtimeout(box, kWaitPollMs);
      wint_t ch = 0;
      int r = wget_wch(box, &ch);
      if (breakRequested) break;
      if (r == ERR) continue;
      if (r == KEY_CODE_YES) {
        if (ch == KEY_UP && selected > 0) --selected;
        if (ch == KEY_DOWN && selected + 1 < int(lines.size())) ++selected;
        if (ch == KEY_ENTER) {
          result = selected;
          break;
        }
        if (ch == KEY_RESIZE) break;
      } else if (ch == 13 || ch == 10) {
        result = selected;
        break;
      } else if (ch == 27) {
        break;
      } else if (ch >= '1' && ch <= '9' && int(ch - '1') < int(lines.size())) {
        result = int(ch - '1');
        break;
      }
    }
    delwin(box);
    Invalidate();
    return result;
  }

  void Message(const std::string& text) { Choose("Disks", {text, "", "Press Enter"}, 2); }

  // The format of a new disk, the box's own first; false for Esc.
  bool ChooseFormat(char letter, DiskMenuItem* item) {
    std::string offered = NewDiskFormat(machine.drives, letter);
    std::vector<std::string> names;
    int selected = 0;
    for (const FloppyFormat& f : kFloppyFormats) {
      if (f.name == offered) selected = int(names.size());
      names.emplace_back(f.name);
    }
    int pick = Choose("New disk: format", names, selected);
    if (pick < 0) return false;
    item->format = names[size_t(pick)];
    return true;
  }

  // Ctrl-F4: every drive with several media gets the next one of its box.
  void NextMedia() {
    CycleMedia(machine.drives);
    RefreshDrives();
  }

  // F12: pick a drive, then a medium of its box, a new disk, or eject.
  void DiskMenu() {
    std::string letters = machine.drives.FloppyLetters();
    if (letters.empty()) return;
    RefreshDrives();
    int drive = 0;
    for (;;) {
      if (letters.size() > 1) {
        std::vector<std::string> lines;
        for (char l : letters) {
          std::string line(1, l);
          for (const DriveStatus& d : status.drives)
            if (d.letter == l) line = DriveStatusText(d);
          lines.push_back(line);
        }
        drive = Choose("Drive", lines, drive);
        if (drive < 0) break;
      }
      char letter = letters[size_t(drive)];
      std::vector<DiskMenuItem> items = DiskMenuItems(machine.drives, letter);
      std::vector<std::string> lines;
      int current = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        lines.push_back((items[i].current ? "* " : "  ") + items[i].text);
        if (items[i].current) current = int(i);
      }
      lines.push_back("  Save the screen (Shift-F12)");
      int pick = Choose(std::string("Drive ") + letter + ":", lines, current);
      if (pick == int(items.size())) {
        Screenshot();
        break;
      }
      if (pick >= 0) {
        DiskMenuItem item = items[size_t(pick)];
        if (item.kind == DiskMenuItem::Kind::kNewDisk && !ChooseFormat(letter, &item)) continue;
        std::string error;
        if (!ApplyDiskMenuItem(machine.drives, letter, item, &error)) Message(error);
        break;
      }
      if (letters.size() == 1 || breakRequested) break;
    }
    RefreshDrives();
  }

  // The PC screen into tarninst-N.png and .txt here; the status line names
  // the file until the next key.
  void Screenshot() {
    std::string shown;
    bool saved = TakeScreenshot(machine.video, ".", &shown);
    notice = ShownHostName(saved ? "Screen saved as " + shown : shown);
  }

  // Keys typed while the program works go into the BIOS buffer, as type-ahead.
  void Poll() {
    for (;;) {
      uint16_t key = 0;
      Input in = Read(0, &key);
      if (in == Input::kNone) return;
      if (in == Input::kKey && !tooSmall) {
        notice.clear();
        machine.keyboard.Type(key);
      }
      if (in == Input::kShot && !tooSmall) {
        Screenshot();
        Render();
      }
      if (in == Input::kMenu && !tooSmall) {
        DiskMenu();
        Render();
      }
      if (in == Input::kCycle && !tooSmall) {
        NextMedia();
        Render();
      }
      if (in == Input::kResize) Render();
    }
  }

  bool TakeBreak() {
    if (!breakRequested) return false;
    breakRequested = 0;
    machine.keyboard.CtrlBreak();
    return true;
  }

  void Stop() {
    if (screen) {
      if (!isendwin()) endwin();
      delscreen(screen);
      screen = nullptr;
    }
    cursesActive = 0;
    active = false;
    RestoreSignals();
  }
};

TerminalPresenter::TerminalPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalPresenter::~TerminalPresenter() {
  if (!impl_->finished) impl_->Stop();
}

std::unique_ptr<TerminalPresenter> TerminalPresenter::Make(Machine& machine, std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output are not a terminal; give --keys FILE for an unattended run";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(machine);
  if (!impl->recorder.Prepare(error)) return nullptr;
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  UseUtf8();
  impl->screen = newterm(nullptr, stdout, stdin);
  if (!impl->screen) {
    const char* term = std::getenv("TERM");
    *error = std::string("cannot use the terminal (TERM=") + (term ? term : "") + ")";
    return nullptr;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(40);
  for (const Sequence& s : kSequences) define_key(s.bytes, s.code);
  for (const char* cap : {"kHOM5", "kEND5"}) {
    char* s = tigetstr(cap);
    if (s && s != reinterpret_cast<char*>(-1))
      define_key(s, std::strcmp(cap, "kHOM5") == 0 ? kCodeCtrlHome : kCodeCtrlEnd);
  }
  impl->SetUpColours();
  resetLength = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  // The terminal stays the shell's until the first drawing, so that messages
  // before the run starts stay readable.
  endwin();
  InstallSignals();
  return std::unique_ptr<TerminalPresenter>(new TerminalPresenter(std::move(impl)));
}

void TerminalPresenter::WaitForKey() {
  Impl& t = *impl_;
  t.recorder.AtKeyWait(t.machine.video);
  t.RefreshDrives();
  t.Render();
  for (;;) {
    if (t.TakeBreak()) return;
    uint16_t key = 0;
    switch (t.Read(kWaitPollMs, &key)) {
      case Impl::Input::kKey:
        if (!t.tooSmall) {
          t.notice.clear();
          t.machine.keyboard.Type(key);
          return;
        }
        break;
      case Impl::Input::kShot:
        if (!t.tooSmall) t.Screenshot();
        t.Render();
        break;
      case Impl::Input::kMenu:
        if (!t.tooSmall) t.DiskMenu();
        t.Render();
        break;
      case Impl::Input::kCycle:
        if (!t.tooSmall) t.NextMedia();
        t.Render();
        break;
      case Impl::Input::kResize:
        t.Render();
        break;
      case Impl::Input::kNone:
        break;
    }
  }
}

void TerminalPresenter::Tick() {
  Impl& t = *impl_;
  if (t.finished || std::chrono::steady_clock::now() - t.lastDraw < kTickInterval) return;
  t.Render();
  t.Poll();
  t.TakeBreak();
}

void TerminalPresenter::Beep() {
  if (impl_->active) beep();
}

void TerminalPresenter::Finish(int) {
  Impl& t = *impl_;
  if (t.finished) return;
  t.finished = true;
  t.recorder.AtExit(t.machine.video);
  t.Stop();
  // The final screen stays readable in the terminal, as on the PC.
  std::string text = ScreenText(t.machine.video, false);
  while (text.size() >= 2 && text[text.size() - 2] == '\n') text.pop_back();
  if (text != "\n") std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (!t.recorder.Problem().empty())
    std::fprintf(stderr, "tarninst: %s\n", t.recorder.Problem().c_str());
}

}  // namespace machine
