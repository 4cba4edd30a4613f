#include "machine/frontend/screen_ansi.h"

#include "machine/frontend/cp437.h"
#include "machine/frontend/pc_palette.h"
#include "machine/frontend/screen_cells.h"

namespace machine {
namespace {

constexpr uint8_t kStatusAttr = 0x70;

void AppendNumber(std::string* out, int n) { *out += std::to_string(n); }

void AppendRgb(std::string* out, const Rgb& c) {
  AppendNumber(out, c.r);
  *out += ';';
  AppendNumber(out, c.g);
  *out += ';';
  AppendNumber(out, c.b);
}

// UTF-8 as code points, control characters and bad bytes as '?'.
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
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
      out.push_back(U'?');
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    bool control = v < 0x20 || (v >= 0x7F && v < 0xA0) || v > 0x10FFFF;
    out.push_back(control ? U'?' : v);
  }
  return out;
}

}  // namespace

std::string AnsiAttribute(uint8_t attr, bool colour, bool mono) {
  int fg, bg;
  CellColours(mono ? Display::kMono : Display::kColor, attr, &fg, &bg);
  std::string out = "\033[0";
  if (colour) {
    out += ";38;2;";
    AppendRgb(&out, kPcPalette[fg]);
    out += ";48;2;";
    AppendRgb(&out, kPcPalette[bg]);
  } else {
    if (fg & 8) out += ";1";
    if (bg != 0) out += ";7";
  }
  out += 'm';
  return out;
}

std::string ScreenAnsi(const Video& video) {
  bool mono = video.display() == Display::kMono;
  std::string out;
  for (int row = 0; row < Video::kRows; ++row) {
    int attr = -1;
    for (int col = 0; col < kShownColumns; ++col) {
      ScreenCell cell = CellAt(video, row, col);
      if (cell.attr != attr) {
        attr = cell.attr;
        out += AnsiAttribute(cell.attr, true, mono);
      }
      AppendUtf8(&out, Cp437ToUnicode(cell.ch));
    }
    out += "\033[0m\n";
  }
  return out;
}

void AnsiScreenUpdater::Invalidate() {
  std::fill(shown_.begin(), shown_.end(), ~uint64_t(0));
  attr_ = -1;
  row_ = col_ = -1;
}

void AnsiScreenUpdater::Put(std::string* out, int row, int col, char32_t ch, uint8_t attr) {
  uint64_t value = uint64_t(ch) | uint64_t(attr) << 32;
  uint64_t& seen = shown_[size_t(row * kCols + col)];
  if (seen == value) return;
  seen = value;
  if (row != row_ || col != col_) {
    *out += "\033[";
    AppendNumber(out, row + 1);
    *out += ';';
    AppendNumber(out, col + 1);
    *out += 'H';
  }
  if (attr != attr_) {
    *out += AnsiAttribute(attr, colour_, mono_);
    attr_ = attr;
  }
  AppendUtf8(out, ch);
  row_ = row;
  // After the last column the terminal waits to wrap; place the cursor anew.
  col_ = col + 1 < kCols ? col + 1 : -1;
}

std::string AnsiScreenUpdater::Update(const Video& video, const std::string& status) {
  std::string out;
  mono_ = video.display() == Display::kMono;
  for (int row = 0; row < Video::kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      ScreenCell cell = CellAt(video, row, col);
      Put(&out, row, col, Cp437ToUnicode(cell.ch), cell.attr);
    }
  }
  std::vector<char32_t> line = CodePoints(status);
  line.resize(kCols, U' ');
  for (int col = 0; col < kCols; ++col)
    Put(&out, Video::kRows, col, line[size_t(col)], kStatusAttr);
  return out;
}

}  // namespace machine
