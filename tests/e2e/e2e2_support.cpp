/*
 * Helpers for the end-to-end tests in three groups. The first writes the demo disks, predicts
 * which files an installation should leave and compares a directory with that prediction. The
 * second reads saved screens as a grid of 80 by 25 cells: text is decoded from UTF-8 to one code
 * point per cell, so that columns can be addressed, and encoded again for results and messages.
 * The third builds, checks and unpacks floppy images by running mtools and fsck.fat.
 */
#include "e2e/e2e2_support.h"

#include <algorithm>
#include <sstream>

#include "e2e/e2e_support.h"

namespace e2e2 {

bool WriteDemoDisks(const std::string& dir) {
  std::string tool = e2e::BuiltTool("tarn_demo");
  if (tool.empty()) return false;
  // Starts as a failure, so success is reported only if the command sets the status to 0.
  int status = -1;
  e2e::RunCommand({tool, dir}, &status);
  return status == 0;
}

// The position in this list is the number that a script uses to insert the disk, so 2 is the
// printer disk.
std::vector<std::string> DemoSourceArgs(const std::string& demo) {
  return {"-A", demo + "/program,label=PROGRAM", "-A", demo + "/printer,label=PRINTER",
          "-A", demo + "/utility,label=UTILITY", "-A", demo + "/sample,label=SAMPLE"};
}

// The optional files add up by class: 2 brings the EXTRA shapes, and 3 brings those and the HIRES
// fonts. The clip art depends on fixedDisk alone. Class 3 without a fixed disk and with one driver
// therefore gives 23 + 2 + 2 + 1 = 28 files. The result is not sorted.
std::vector<InstalledFile> DemoInstallation(int destClass, bool fixedDisk,
                                            const std::vector<std::string>& drivers) {
  std::vector<InstalledFile> files = {
      {"README", "program/README"},
      {"TARN.EXE", "program/TARN.EXE"},
      {"TARN.CFG", "program/TARN.CFG"},
      {"TARN.HLP", "program/TARN.HLP"},
      {"TARN.OVL", "program/TARN.OVL"},
      {"FONTS/ROMAN.FNT", "program/FONTS/ROMAN.FNT"},
      {"FONTS/SWISS.FNT", "program/FONTS/SWISS.FNT"},
      {"FONTS/SCRIPT.FNT", "program/FONTS/SCRIPT.FNT"},
      {"FONTS/MONO.FNT", "program/FONTS/MONO.FNT"},
      {"SHAPES/BASIC.SHP", "program/SHAPES/BASIC.SHP"},
      {"SHAPES/FLOW.SHP", "program/SHAPES/FLOW.SHP"},
      {"SHAPES/ORG.SHP", "program/SHAPES/ORG.SHP"},
      {"SHAPES/NETWORK.SHP", "program/SHAPES/NETWORK.SHP"},
      {"IMPORT.EXE", "utility/IMPORT.EXE"},
      {"PCXEXP.EXE", "utility/PCXEXP.EXE"},
      {"PFONTS/ROMAN.PFN", "utility/PFONTS/ROMAN.PFN"},
      {"PFONTS/SWISS.PFN", "utility/PFONTS/SWISS.PFN"},
      {"PFONTS/GOTHIC.PFN", "utility/PFONTS/GOTHIC.PFN"},
      {"SAMPLES/ORGCHART.TCH", "sample/ORGCHART.TCH"},
      {"SAMPLES/FLOWCHRT.TCH", "sample/FLOWCHRT.TCH"},
      {"SAMPLES/NETWORK.TCH", "sample/NETWORK.TCH"},
      {"SAMPLES/SALES.TCH", "sample/SALES.TCH"},
      {"SAMPLES/TIMELINE.TCH", "sample/TIMELINE.TCH"},
  };
  if (destClass >= 2) {
    files.push_back({"SHAPES/ELECTRIC.SHP", "program/EXTRA/ELECTRIC.SHP"});
    files.push_back({"SHAPES/FLOOR.SHP", "program/EXTRA/FLOOR.SHP"});
  }
  if (destClass >= 3) {
    files.push_back({"FONTS/ROMANHI.FNT", "program/FONTS/HIRES/ROMANHI.FNT"});
    files.push_back({"FONTS/SWISSHI.FNT", "program/FONTS/HIRES/SWISSHI.FNT"});
  }
  if (fixedDisk) files.push_back({"CLIPART/SYMBOLS.LIB", "program/CLIPART/SYMBOLS.LIB"});
  for (const std::string& d : drivers) files.push_back({d, "printer/" + d});
  return files;
}

::testing::AssertionResult HoldsExactly(const std::string& root, const std::string& demo,
                                        const std::vector<InstalledFile>& expected) {
  std::vector<std::string> want;
  for (const InstalledFile& f : expected) want.push_back(f.dest);
  std::sort(want.begin(), want.end());
  std::vector<std::string> got = e2e::FileList(root);
  // Names are compared before contents, and as whole lists, so missing, extra and doubly expected
  // files all fail here with both lists in the message. Only want is sorted, which relies on
  // FileList returning its paths in sorted order.
  if (got != want) {
    auto failure = ::testing::AssertionFailure() << root << " holds:";
    for (const std::string& g : got) failure << " " << g;
    failure << "\nexpected:";
    for (const std::string& w : want) failure << " " << w;
    return failure;
  }
  for (const InstalledFile& f : expected) {
    auto same = e2e::InstalledCopy(demo + "/" + f.source, root + "/" + f.dest);
    if (!same) return same;
  }
  return ::testing::AssertionSuccess();
}

namespace {

// Expects well-formed UTF-8. The lead byte gives the number of following bytes, and each of those
// adds six bits. The frame character ║ is E2 95 91: the lead leaves 2, then 2 << 6 | 15h = 95h,
// then 95h << 6 | 11h = 2551h. A sequence cut off by the end of the text still yields one cell.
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

// The reverse of Decode for code points up to U+FFFF, which need at most three bytes; the
// box-drawing characters lie within that range.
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The attribute lines of a screen file written with --attrs, or none.
std::vector<std::string> AttrLines(const std::string& screen) {
  std::vector<std::string> lines = Lines(screen);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first line that is exactly "--" separates the text rows from the attribute rows, so
    // index 0 of the result belongs to screen row 0.
    if (lines[i] == "--") return std::vector<std::string>(lines.begin() + i + 1, lines.end());
  }
  return {};
}

}  // namespace

std::u32string Cells(const std::string& screen, int row) {
  std::vector<std::string> lines = Lines(screen);
  std::u32string cells = row < int(lines.size()) ? Decode(lines[row]) : U"";
  // Pads short rows and cuts long ones, so callers may index columns 0 to 79 on any row, even one
  // beyond the end of the file.
  cells.resize(80, U' ');
  return cells;
}

// Trailing blanks are dropped, so an expected string must not end in spaces even if width covers
// them: 38 cells that end in one blank come back as 37.
std::string CellText(const std::string& screen, int row, int col, int width) {
  std::u32string part = Cells(screen, row).substr(col, width);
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
      // The rectangle includes its edges. With left greater than right it holds no cell, so a call
      // with 1, 0, 0, 0 compares the whole screen.
      if (col >= left && col <= right && row >= top && row <= bottom) continue;
      // Each cell has two characters of attribute, so column 79 needs a line of 160. If both
      // screens lack attributes, both strings are empty and the text alone decides; if only one
      // lacks them, the cells differ.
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

std::vector<std::string> ScreensShowing(const std::string& dir, const std::string& fragment) {
  std::vector<std::string> found;
  for (const std::string& s : e2e::ScreensIn(dir)) {
    // The search runs over the raw file, where rows are separate lines, so text that continues on
    // the next row is not found as one fragment.
    if (s.find(fragment) != std::string::npos) found.push_back(s);
  }
  return found;
}

bool HaveImageTools() {
  for (const char* tool : {"mformat", "mcopy", "mlabel", "mdir", "fsck.fat"}) {
    int status = 0;
    // "command" is built into the shell, hence the call through sh; it ends with a nonzero status
    // for a tool that is not on the path.
    e2e::RunCommand({"sh", "-c", std::string("command -v ") + tool}, &status);
    if (status != 0) return false;
  }
  return true;
}

bool MakeImage(const std::string& image, const std::string& dir, const std::string& label) {
  int status = 0;
  e2e::RunCommand({"mformat", "-C", "-f", "1440", "-v", label, "-i", image, "::"}, &status);
  if (status != 0) return false;
  e2e::RunCommand({"sh", "-c", "mcopy -s -m -i '" + image + "' '" + dir + "'/* ::"}, &status);
  return status == 0;
}

::testing::AssertionResult FsckClean(const std::string& image) {
  int status = 0;
  // The -n option checks without writing, so the image stays as the installer left it for later
  // comparisons.
  std::string out = e2e::RunCommand({"fsck.fat", "-n", image}, &status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "fsck.fat -n " << image << " ends with " << status << ":\n"
         << out;
}

std::vector<std::string> ImageEntries(const std::string& image) {
  int status = 0;
  std::vector<std::string> entries =
      Lines(e2e::RunCommand({"mdir", "-/", "-b", "-i", image, "::"}, &status));
  // Sorted so that the order of entries within the image's directories does not affect a
  // comparison.
  std::sort(entries.begin(), entries.end());
  return entries;
}

void ExtractTree(const std::string& image, const std::string& dir) {
  int status = 0;
  e2e::RunCommand({"mkdir", "-p", dir}, &status);
  // No shell takes part here: mcopy itself expands "::*" inside the image. -m keeps the file
  // times, and -n overwrites existing files without asking, which would otherwise stall a test.
  e2e::RunCommand({"mcopy", "-s", "-m", "-n", "-i", image, "::*", dir + "/"}, &status);
}

}  // namespace e2e2
