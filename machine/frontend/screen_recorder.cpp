/*
 * Records a run's screens: numbered files and galleries in a directory, one file of the last
 * screen, and a GIF or terminal recording. Prepare must succeed first, as it loads the font, sets
 * the start time and opens the recording. Typed gathers keys until AtKeyWait puts them in a
 * caption, writes that wait's files and adds a frame; Shown feeds the terminal recording when no
 * key script runs. AtExit writes what needs the whole run and closes the recordings. Failed writes
 * go to failures_ and do not stop the run.
 */
#include "machine/frontend/screen_recorder.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "machine/clock.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_html.h"
#include "machine/frontend/screen_png.h"
#include "machine/output_dirs.h"
#include "machine/output_files.h"

namespace machine {
namespace {

// Seconds from one key wait to the next in an unattended recording when no key delay is set.
constexpr double kDefaultKeyStep = 0.5;

// 7 and "png" give 0007.png; the zeros keep the names in order up to 9999.
std::string Numbered(int n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.%s", n, extension);
  return name;
}

// Only s is put in lower case, so tail must be given in lower case: SHOT.PNG ends with ".png".
bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
      return false;
  return true;
}

bool SameCells(const ScreenGrid& a, const ScreenGrid& b) {
  if (a.rows != b.rows) return false;
  for (int row = 0; row < a.rows; ++row)
    for (int col = 0; col < ScreenGrid::kColumns; ++col)
      if (a.cells[row][col].ch != b.cells[row][col].ch ||
          a.cells[row][col].attr != b.cells[row][col].attr)
        return false;
  return true;
}

// The SAUCE name of the font each adapter showed its text in.
const char* SauceFont(PictureKind kind) {
  switch (kind) {
    case PictureKind::kMda:
      return "IBM EGA";
    case PictureKind::kCga:
      return "IBM VGA50";
    // The plain picture takes the VGA's name as well.
    default:
      return "IBM VGA";
  }
}

}  // namespace

unsigned ScreenFormatOfPath(const std::string& path) {
  if (EndsWith(path, ".png")) return kScreenPng;
  if (EndsWith(path, ".html") || EndsWith(path, ".htm")) return kScreenHtml;
  // Tested before .ans, which every such name ends with too.
  if (EndsWith(path, ".utf8.ans")) return kScreenAnsiUtf8;
  if (EndsWith(path, ".ans")) return kScreenAnsi;
  return kScreenTxt;
}

bool IsGifRecording(const std::string& path) { return EndsWith(path, ".gif"); }

// Only takes over the settings; Prepare does what can fail. Without any format the screens are
// written as text, and a keys file makes the run unattended.
ScreenRecorder::ScreenRecorder(const MachineConfig& config, const MachineClock& clock,
                               OutputFailures& failures)
    : screenFile_(config.screenFile),
      screensDir_(config.screensDir),
      attrs_(config.attrs),
      formats_(config.screenFormats ? config.screenFormats : unsigned(kScreenTxt)),
      unattended_(!config.keysFile.empty()),
      recordFile_(config.recordFile),
      gif_(IsGifRecording(config.recordFile)),
      screenStatus_(config.screenStatus),
      keyStep_(config.keyDelayMs > 0 ? config.keyDelayMs / 1000.0 : kDefaultKeyStep),
      pictures_(PictureOptionsOf(config)),
      clock_(clock),
      failures_(failures) {}

bool ScreenRecorder::Prepare(std::string* error) {
  // PNG is needed for the directory's format or for a screen file with that extension. Picture and
  // WriteGalleries use font_ unchecked and rely on the loading below.
  bool png = (!screensDir_.empty() && (formats_ & kScreenPng)) ||
             (!screenFile_.empty() && ScreenFormatOfPath(screenFile_) == kScreenPng);
  if (png && !CanWritePng(error)) return false;
  // A font given on the command line is checked even when nothing draws with it.
  if ((png || gif_ || !pictures_.fontFile.empty()) &&
      !(font_ = PictureFont(pictures_.kind, pictures_.fontFile, error)))
    return false;
  if (!screensDir_.empty() && !MakeDirs(screensDir_)) {
    *error = "cannot make the screens directory " + screensDir_;
    return false;
  }
  // The date for the SAUCE records, year, month and day in eight digits, taken once so that all
  // files of a run agree.
  ClockTime now = clock_.Now();
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
  date_ = date;
  // A steady clock, so setting the system's time during the run does not move the recording's
  // times.
  start_ = std::chrono::steady_clock::now();
  if (recordFile_.empty()) return true;
  if (gif_) return animation_.Open(recordFile_, error);
  if (!cast_.Open(recordFile_, AnsiScreenUpdater::kCols, AnsiScreenUpdater::kRows,
                  RecordingTimestamp(clock_), error))
    return false;
  castOpen_ = true;
  // Hides the cursor, resets the colours and clears the screen at time 0, before the first update
  // is drawn.
  cast_.Output(0, "\033[?25l\033[0m\033[2J");
  return true;
}

double ScreenRecorder::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ScreenRecorder::Typed(const std::string& token) {
  if (token.empty()) return;
  // The tokens d, i, r, Enter give "dir Enter", and F1, y give "F1 y": a space is left out only
  // between two single characters.
  bool character = token.size() == 1;
  // Characters typed one after another read as the text they make.
  if (!typed_.empty() && !(character && lastWasChar_)) typed_ += ' ';
  typed_ += token;
  lastWasChar_ = character;
}

void ScreenRecorder::AtKeyWait(const Video& video, const std::string& status,
                               const std::string& wantedDisk) {
  ++waits_;
  // The keys typed since the last wait led to this screen, so they go into its caption and the
  // collection starts again.
  captions_.push_back({waits_, typed_, wantedDisk});
  typed_.clear();
  lastWasChar_ = false;
  const std::string* shown = screenStatus_ ? &status : nullptr;
  if (!screensDir_.empty()) WriteScreens(video, shown, waits_);
  // Unattended times are counted and not measured, so they do not depend on how fast the run goes:
  // with a step of 0.5 the first wait is at 0 and the third at 1.0.
  double seconds = unattended_ ? (waits_ - 1) * keyStep_ : Elapsed();
  if (gif_) Frame(GridOf(video, shown), seconds);
  if (unattended_) Record(seconds, video, status);
}

void ScreenRecorder::Shown(const Video& video, const std::string& status) {
  // An unattended run records its screens in AtKeyWait, on counted times; measured ones must not
  // be mixed in.
  if (unattended_) return;
  Record(Elapsed(), video, status);
}

void ScreenRecorder::Record(double seconds, const Video& video, const std::string& status) {
  // Kept for AtExit, which falls back on it when the run ends with an empty status.
  lastStatus_ = status;
  if (castOpen_) cast_.Output(seconds, castScreen_.Update(video, status));
}

void ScreenRecorder::Frame(const ScreenGrid& grid, double seconds) {
  // AtExit compares this with the final screen to see whether one more frame is needed.
  lastFrame_ = grid;
  // The GIF has no scale of its own here, so the raster is enlarged first; its size stays the same
  // only while the grid's rows do, which GifAnimation::Frame insists on.
  animation_.Frame(Scaled(DrawScreen(grid, pictures_.kind, *font_), pictures_.scale),
                   PicturePalette(pictures_.kind, pictures_.phosphor), seconds);
}

void ScreenRecorder::AtExit(const Video& video, const std::string& status) {
  const std::string* shown = screenStatus_ ? &status : nullptr;
  if (!screenFile_.empty()) WriteScreenFile(video, shown);
  if (!screensDir_.empty() && waits_ > 0) WriteGalleries();
  // One step after the last wait: three waits at 0.5 end at 1.5.
  double seconds = unattended_ ? waits_ * keyStep_ : Elapsed();
  if (animation_.IsOpen()) {
    // The screen the run ends on, when the last wait did not show it.
    ScreenGrid last = GridOf(video, shown);
    // With no wait before it, the final screen is the only frame. When it equals the last frame
    // none is added, and Close holds that one for a key step.
    if (!lastFrame_ || !SameCells(*lastFrame_, last)) Frame(last, seconds);
    if (!animation_.Close(keyStep_))
      failures_.Note(OutputResult::Failed("cannot write the recording " + recordFile_));
  }
  if (castOpen_) {
    // The final screen goes in before the end is marked, both at the same time.
    Record(seconds, video, status.empty() ? lastStatus_ : status);
    cast_.End(seconds);
    failures_.Note(cast_.Close());
    castOpen_ = false;
  }
}

SauceInfo ScreenRecorder::Sauce(int number) const {
  SauceInfo s;
  // Number 0 stands for the single screen file, which has no number in its title.
  s.title = number > 0 ? "Tarnwell 3 installation, screen " + std::to_string(number)
                       : "Tarnwell 3 installation";
  s.author = "tarninst";
  s.date = date_;
  s.nineDots = CellShapeOf(pictures_.kind).ninthColumn;
  s.font = SauceFont(pictures_.kind);
  return s;
}

void ScreenRecorder::WriteScreenFile(const Video& video, const std::string* status) {
  switch (ScreenFormatOfPath(screenFile_)) {
    case kScreenPng:
      Picture(screenFile_, GridOf(video, status));
      break;
    case kScreenHtml:
      Write(screenFile_, ScreenHtml(video, "Screen", {}, status));
      break;
    case kScreenAnsi:
      // Both ANSI forms are made from the video alone; the status line and the attribute listing
      // do not reach them.
      Write(screenFile_, ScreenAnsiSys(video, Sauce(0)));
      break;
    case kScreenAnsiUtf8:
      Write(screenFile_, ScreenAnsiUtf8(video));
      break;
    default:
      Write(screenFile_, ScreenText(video, attrs_, status));
      break;
  }
}

void ScreenRecorder::WriteScreens(const Video& video, const std::string* status, int number) {
  std::string dir = screensDir_ + "/";
  if (formats_ & kScreenTxt)
    Write(dir + Numbered(number, "txt"), ScreenText(video, attrs_, status));
  if (formats_ & kScreenAnsi)
    Write(dir + Numbered(number, "ans"), ScreenAnsiSys(video, Sauce(number)));
  if (formats_ & kScreenAnsiUtf8) Write(dir + Numbered(number, "utf8.ans"), ScreenAnsiUtf8(video));
  if (formats_ & kScreenPng) {
    // Kept for the contact sheet. One grid is added at each wait, as one caption is, so the two
    // lists stay in step. The cells take 26 x 80 x 2 = 4160 bytes, against 288000 for the pixels
    // of a 720 x 400 picture.
    sheet_.push_back(GridOf(video, status));
    Picture(dir + Numbered(number, "png"), sheet_.back());
  }
  if (formats_ & kScreenHtml) {
    ScreenPageLinks links;
    links.index = "index.html";
    // The first page has nothing before it.
    if (number > 1) links.previous = Numbered(number - 1, "html");
    char title[32];
    std::snprintf(title, sizeof title, "Screen %d", number);
    // Kept for the end of the run, when this page turns out to be the last.
    lastPage_ = ScreenHtml(video, title, links, status);
    // Written now with a link to a page that may still come, so page 3 points to 0004.html; the
    // form without it is in lastPage_.
    links.next = Numbered(number + 1, "html");
    Write(dir + Numbered(number, "html"), ScreenHtml(video, title, links, status));
  }
}

void ScreenRecorder::WriteGalleries() {
  std::string dir = screensDir_ + "/";
  if (formats_ & kScreenHtml) {
    // The last page was written with a link to a next one that never came.
    Write(dir + Numbered(waits_, "html"), lastPage_);
    // The picture's name stays empty when no PNGs were written, and GalleryHtml then shows the
    // page's name.
    std::vector<GalleryItem> items;
    for (const SheetCaption& c : captions_)
      items.push_back({Numbered(c.number, "html"),
                       formats_ & kScreenPng ? Numbered(c.number, "png") : "", CaptionLines(c)});
    Write(dir + "index.html", GalleryHtml(items));
  }
  if (formats_ & kScreenPng) {
    // Drawn afresh from the kept grids, in the order of captions_.
    std::vector<Raster> pictures;
    for (const ScreenGrid& grid : sheet_)
      pictures.push_back(DrawScreen(grid, pictures_.kind, *font_));
    std::string error;
    PngLook look = PictureLook(pictures_, "");
    // The scale option is for single pictures; the sheet, which holds every screen, stays at one
    // pixel for one.
    look.scale = 1;
    if (!WritePng(dir + "index.png", DrawContactSheet(pictures, captions_, *font_), look, &error))
      failures_.Note(OutputResult::Failed(error));
  }
}

// Needs font_, which Prepare loads whenever a PNG is asked for. A failure is noted and the run
// goes on.
void ScreenRecorder::Picture(const std::string& path, const ScreenGrid& grid) {
  std::string error;
  if (!WriteScreenPicture(path, grid, pictures_, *font_, &error))
    failures_.Note(OutputResult::Failed(error));
}

// Returns nothing, so the caller carries on with the next file whatever came of this one.
void ScreenRecorder::Write(const std::string& path, const std::string& bytes) {
  failures_.Note(WriteOutputFile(path, bytes, "the screen file"));
}

}  // namespace machine
