/*
 * Reads saved screen files, compares two of them cell by cell and searches directories of them.
 * Decode turns the UTF-8 text into one code point per cell so that columns can be counted, and
 * Encode turns cells back into text for results and messages. Attribute lines may follow the text
 * after a line of two hyphens; SameOutside compares them along with the characters.
 */
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

// The lead byte tells how many bytes follow, and each of those adds six bits: E2 94 80 gives 0x2,
// then 0x94, then 0x2500. A sequence cut off by the end of the text stops there.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    out += cp;
    i += extra + 1;
  }
  return out;
}

// Reverses Decode: 0x2500 is above 0x7FF, so it becomes the three bytes E2 94 80.
std::string Encode(const std::u32string& cells) {
  std::string out;
  for (char32_t cp : cells) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The attribute lines of a screen file written with --attrs, or none.
std::vector<std::string> AttrLines(const std::string& screen) {
  std::vector<std::string> lines = Lines(screen);
  // The result starts after the separator, so its index 0 belongs to screen row 0.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "--") return std::vector<std::string>(lines.begin() + i + 1, lines.end());
  }
  return {};
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A row beyond the end of the file reads as blanks. The padding lets callers index columns 0 to 79
// without checking.
std::u32string Cells(const std::string& screen, int row) {
  std::vector<std::string> lines = Lines(screen);
  std::u32string cells = row < int(lines.size()) ? Decode(lines[row]) : U"";
  if (cells.size() < 80) cells.resize(80, U' ');
  return cells;
}

// A width reaching past the row is cut short, but col must not lie beyond the row's end, or substr
// throws.
std::string ScreenRow(const std::string& screen, int row, int col, int width) {
  std::u32string part = Cells(screen, row).substr(size_t(col), size_t(width));
  while (!part.empty() && part.back() == U' ') part.pop_back();
  return Encode(part);
}

::testing::AssertionResult SameOutside(const std::string& a, const std::string& b, int left,
                                       int top, int right, int bottom) {
  std::vector<std::string> attrA = AttrLines(a), attrB = AttrLines(b);
  for (int row = 0; row < 25; ++row) {
    std::u32string ca = Cells(a, row), cb = Cells(b, row);
    std::string aa = row < int(attrA.size()) ? attrA[row] : "";
    std::string ab = row < int(attrB.size()) ? attrB[row] : "";
    for (int col = 0; col < 80; ++col) {
      if (col >= left && col <= right && row >= top && row <= bottom) continue;
      // A cell has two characters in an attribute line: column 3 uses characters 6 and 7, so the
      // line needs at least 8. A missing attribute becomes the empty string, so two files without
      // attributes are compared by text alone.
      std::string attrCellA = aa.size() >= size_t(col * 2 + 2) ? aa.substr(col * 2, 2) : "";
      std::string attrCellB = ab.size() >= size_t(col * 2 + 2) ? ab.substr(col * 2, 2) : "";
      if (ca[col] != cb[col] || attrCellA != attrCellB) {
        return ::testing::AssertionFailure()
               << "cell (" << col << ", " << row << ") differs: '" << Encode({ca[col]}) << "' "
               << attrCellA << " against '" << Encode({cb[col]}) << "' " << attrCellB << "\n"
               << a << "\n"
               << b;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> ScreensIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (it->path().extension() == ".txt") names.push_back(it->path().string());
  }
  // Directory iteration has no fixed order; sorting makes the screens come back in order of file
  // name.
  std::sort(names.begin(), names.end());
  std::vector<std::string> screens;
  for (const std::string& n : names) screens.push_back(ReadFile(n));
  return screens;
}

std::vector<std::string> ScreensShowing(const std::string& dir, const std::string& fragment) {
  std::vector<std::string> found;
  for (const std::string& s : ScreensIn(dir)) {
    // The search runs over the raw file, so a fragment has to lie within one row unless it
    // contains the line break.
    if (s.find(fragment) != std::string::npos) found.push_back(s);
  }
  return found;
}

}  // namespace e2e
