/*
 * Builds whole HTML pages as strings: one page for a screen and one gallery that links to such
 * pages. Both start with Head, which leaves the body open for the caller to fill and close. A
 * screen's rows are cut into runs of equal attribute, each a span with its colours inline, and the
 * status line goes through the same AppendRun as one run. Text is escaped before it reaches
 * AppendRun, which adds it as it is.
 */
#include "machine/frontend/screen_html.h"

#include <cstdio>

#include "machine/cp437.h"
#include "machine/frontend/pc_palette.h"
#include "machine/frontend/screen_cells.h"
#include "machine/frontend/screen_grid.h"
#include "machine/frontend/utf8.h"

namespace machine {
namespace {

std::string Hex(const Rgb& c) {
  // Room for the #, six digits and the final zero.
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

// Text of our own (file names, titles) for an element or attribute.
std::string Escaped(const std::string& s) {
  // Going byte by byte is right for UTF-8 too: the four characters replaced are ASCII, and no byte
  // of a longer sequence has such a value.
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// Quotes stay as they are, since cells are only written as element text and never inside an
// attribute.
void AppendCell(std::string* out, uint8_t ch) {
  if (ch == '&')
    *out += "&amp;";
  else if (ch == '<')
    *out += "&lt;";
  else if (ch == '>')
    *out += "&gt;";
  else
    AppendUtf8(out, Cp437ToUnicode(ch));
}

// A line height of 1 lets the rows of the screen touch, and white-space:pre keeps runs of blanks
// at their full width.
constexpr const char* kStyle =
    "body{background:#1c1c1c;color:#aaaaaa;font-family:sans-serif;margin:16px}"
    "pre.screen{font-family:monospace;font-size:16px;line-height:1;margin:0;"
    "display:inline-block;background:#000000}"
    "pre.screen span,pre.status span{white-space:pre}"
    "pre.status{font-family:monospace;font-size:16px;line-height:1;margin:0;display:block}"
    "nav{margin:8px 0}nav a{color:#55ffff;margin-right:16px}"
    "ol.gallery{list-style:none;padding:0;display:grid;"
    "grid-template-columns:repeat(auto-fill,minmax(372px,1fr));gap:16px}"
    "ol.gallery a{color:#55ffff}ol.gallery img{display:block;width:360px;height:auto;"
    "image-rendering:pixelated;margin-bottom:4px}"
    "figcaption{font-family:monospace;white-space:pre}";

std::string Head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         Escaped(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

// One run of cells of one attribute.
void AppendRun(std::string* out, Display display, uint8_t attr, const std::string& cells) {
  int fg, bg;
  CellColours(display, attr, &fg, &bg);
  *out += "<span style=\"color:" + Hex(kPcPalette[fg]) +
          ";background-color:" + Hex(kPcPalette[bg]) + "\">" + cells + "</span>";
}

}  // namespace

std::string ScreenHtml(const Video& video, const std::string& title, const ScreenPageLinks& links,
                       const std::string* status) {
  std::string out = Head(title);
  // Gathered apart from the page, so that a screen without links gets no empty nav element.
  std::string nav;
  if (!links.previous.empty())
    nav += "<a rel=\"prev\" href=\"" + Escaped(links.previous) + "\">previous</a>";
  if (!links.index.empty()) nav += "<a href=\"" + Escaped(links.index) + "\">all screens</a>";
  if (!links.next.empty()) nav += "<a rel=\"next\" href=\"" + Escaped(links.next) + "\">next</a>";
  if (!nav.empty()) out += "<nav>" + nav + "</nav>\n";
  out += "<pre class=\"screen\">";
  for (int row = 0; row < Video::kRows; ++row) {
    int col = 0;
    // The inner loop starts at the cell attr was read from, so it takes at least one cell and the
    // row always ends. A row in 07h with columns 10 to 19 in 70h gives three spans: 0-9, 10-19 and
    // 20-79.
    while (col < kShownColumns) {
      uint8_t attr = CellAt(video, row, col).attr;
      std::string cells;
      for (; col < kShownColumns && CellAt(video, row, col).attr == attr; ++col)
        AppendCell(&cells, CellAt(video, row, col).ch);
      AppendRun(&out, video.display(), attr, cells);
    }
    if (row + 1 < Video::kRows) out += '\n';
  }
  out += "</pre>\n";
  if (status) {
    std::u32string line = ShownCharacters(*status);
    // Cut or padded while still one element a character; in UTF-8 a character may take several
    // bytes and 80 would count wrongly.
    line.resize(kShownColumns, U' ');
    std::string utf8;
    for (char32_t ch : line) AppendUtf8(&utf8, ch);
    out += "<pre class=\"status\">";
    AppendRun(&out, video.display(), kStatusAttr, Escaped(utf8));
    out += "</pre>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

std::string GalleryHtml(const std::vector<GalleryItem>& items) {
  std::string out = Head("Screens");
  out += "<h1>Screens</h1>\n<ol class=\"gallery\">\n";
  for (const GalleryItem& item : items) {
    out += "<li><figure><a href=\"" + Escaped(item.page) + "\">";
    // Without a picture the page's name is the text of the link.
    if (item.picture.empty())
      out += Escaped(item.page);
    else
      out += "<img src=\"" + Escaped(item.picture) + "\" alt=\"" + Escaped(item.page) + "\">";
    out += "</a><figcaption>";
    // Line feeds part the caption's lines; the style's white-space:pre shows them as breaks.
    for (size_t i = 0; i < item.caption.size(); ++i)
      out += (i ? "\n" : "") + Escaped(item.caption[i]);
    out += "</figcaption></figure></li>\n";
  }
  out += "</ol>\n</body>\n</html>\n";
  return out;
}

}  // namespace machine
