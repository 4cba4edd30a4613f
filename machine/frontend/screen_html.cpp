#include "machine/frontend/screen_html.h"

#include <cstdio>

#include "machine/cp437.h"
#include "machine/frontend/pc_palette.h"
#include "machine/frontend/screen_cells.h"

namespace machine {
namespace {

std::string Hex(const Rgb& c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

// Text of our own (file names, titles) for an element or attribute.
std::string Escaped(const std::string& s) {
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

constexpr const char* kStyle =
    "body{background:#1c1c1c;color:#aaaaaa;font-family:sans-serif;margin:16px}"
    "pre.screen{font-family:monospace;font-size:16px;line-height:1;margin:0;"
    "display:inline-block;background:#000000}"
    "pre.screen span{white-space:pre}"
    "nav{margin:8px 0}nav a{color:#55ffff;margin-right:16px}"
    "li{margin:4px 0}li a{color:#55ffff}img{display:block;margin:4px 0 12px}";

std::string Head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         Escaped(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

}  // namespace

std::string ScreenHtml(const Video& video, const std::string& title, const ScreenPageLinks& links) {
  std::string out = Head(title);
  std::string nav;
  if (!links.previous.empty())
    nav += "<a rel=\"prev\" href=\"" + Escaped(links.previous) + "\">previous</a>";
  if (!links.index.empty()) nav += "<a href=\"" + Escaped(links.index) + "\">all screens</a>";
  if (!links.next.empty()) nav += "<a rel=\"next\" href=\"" + Escaped(links.next) + "\">next</a>";
  if (!nav.empty()) out += "<nav>" + nav + "</nav>\n";
  out += "<pre class=\"screen\">";
  for (int row = 0; row < Video::kRows; ++row) {
    int col = 0;
    while (col < kShownColumns) {
      uint8_t attr = CellAt(video, row, col).attr;
      int fg, bg;
      CellColours(video.display(), attr, &fg, &bg);
      out += "<span style=\"color:" + Hex(kPcPalette[fg]) +
             ";background-color:" + Hex(kPcPalette[bg]) + "\">";
      for (; col < kShownColumns && CellAt(video, row, col).attr == attr; ++col)
        AppendCell(&out, CellAt(video, row, col).ch);
      out += "</span>";
    }
    if (row + 1 < Video::kRows) out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

std::string GalleryHtml(const std::vector<std::string>& pages,
                        const std::vector<std::string>& pictures) {
  std::string out = Head("Screens");
  out += "<h1>Screens</h1>\n<ol>\n";
  for (size_t i = 0; i < pages.size(); ++i) {
    out += "<li><a href=\"" + Escaped(pages[i]) + "\">" + Escaped(pages[i]) + "</a>";
    if (i < pictures.size() && !pictures[i].empty())
      out += "<img src=\"" + Escaped(pictures[i]) + "\" width=\"320\" height=\"200\" alt=\"" +
             Escaped(pages[i]) + "\">";
    out += "</li>\n";
  }
  out += "</ol>\n</body>\n</html>\n";
  return out;
}

}  // namespace machine
