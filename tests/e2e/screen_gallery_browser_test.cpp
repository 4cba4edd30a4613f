// HTML screens read back by a real browser: the text of the page's 25 rows is
// the text screen, and the gallery links every page in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_html.h"
#include "support/picture_files.h"

namespace {

using testing_support::ShellQuoted;

std::string Browser() {
  for (const char* path : {"/usr/bin/chromium-headless-shell",
                           "/usr/lib/chromium/chromium-headless-shell", "/usr/bin/chromium"})
    if (e2e::Exists(path)) return path;
  return "";
}

class Gallery : public e2e::DemoScreens {
 protected:
  void SetUp() override {
    browser_ = Browser();
    if (browser_.empty()) GTEST_SKIP() << "chromium-headless-shell is not installed";
    DemoScreens::SetUp();
  }
  // The document as the browser has it after loading the file.
  std::string Dom(const std::string& file) {
    std::string command = ShellQuoted(browser_) +
                          " --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                          ShellQuoted(work_.Sub("profile")) + " --dump-dom " +
                          ShellQuoted("file://" + file) + " 2>/dev/null";
    int status = 0;
    std::string dom = e2e::RunCommand({"sh", "-c", command}, &status);
    EXPECT_EQ(status, 0) << file;
    return dom;
  }
  std::string browser_;
};

// Every occurrence of before"VALUE" in text, the values in order.
std::vector<std::string> Values(const std::string& text, const std::string& before) {
  std::vector<std::string> out;
  for (size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
    size_t start = at + before.size(), end = text.find('"', start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// The text of the element <pre class="screen">: tags dropped, entities read.
std::string ScreenText(const std::string& dom) {
  const std::string open = "<pre class=\"screen\">";
  size_t start = dom.find(open);
  size_t end = dom.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string text;
  bool inTag = false;
  for (size_t i = start + open.size(); i < end; ++i) {
    if (dom[i] == '<') inTag = true;
    if (!inTag) text += dom[i];
    if (dom[i] == '>') inTag = false;
  }
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&quot;", "\""}, {"&amp;", "&"}};
  std::string read;
  for (size_t i = 0; i < text.size();) {
    bool entity = false;
    for (const auto& [from, to] : entities) {
      if (text.compare(i, from.size(), from) == 0) {
        read += to;
        i += from.size();
        entity = true;
        break;
      }
    }
    if (!entity) read += text[i++];
  }
  // The text screen drops trailing blanks.
  std::string out, line;
  for (size_t i = 0; i <= read.size(); ++i) {
    if (i == read.size() || read[i] == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
      line.clear();
    } else {
      line += read[i];
    }
  }
  return out;
}

// The text between each open and close, in order.
std::vector<std::string> Texts(const std::string& text, const std::string& open,
                               const std::string& close) {
  std::vector<std::string> out;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    size_t start = at + open.size(), end = text.find(close, start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

std::vector<std::string> Links(const std::string& dom, const std::string& rel) {
  return Values(dom, rel.empty() ? "<a href=\"" : "<a rel=\"" + rel + "\" href=\"");
}

TEST_F(Gallery, PagesShowTheTextScreenAndLinkInOrder) {
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(Run({"--screens", dir, "--screen-format", "txt,html,png"}, e2e::kThreeScreens), 75);
  std::vector<std::string> texts = e2e::ScreensIn(dir);
  ASSERT_EQ(texts.size(), 3u);
  const char* pages[] = {"0001.html", "0002.html", "0003.html"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(pages[i]);
    std::string dom = Dom(dir + "/" + pages[i]);
    EXPECT_EQ(ScreenText(dom), texts[size_t(i)]);
    // Back to the one before, on to the one after, and up to the gallery.
    EXPECT_EQ(Links(dom, "prev"),
              i > 0 ? std::vector<std::string>{pages[i - 1]} : std::vector<std::string>{});
    EXPECT_EQ(Links(dom, "next"),
              i < 2 ? std::vector<std::string>{pages[i + 1]} : std::vector<std::string>{});
    EXPECT_EQ(Links(dom, ""), std::vector<std::string>{"index.html"});
  }
  std::string index = Dom(dir + "/index.html");
  EXPECT_EQ(Links(index, ""), (std::vector<std::string>{pages[0], pages[1], pages[2]}));
  std::vector<std::string> pictures = Values(index, "<img src=\"");
  for (const std::string& picture : pictures) EXPECT_TRUE(e2e::Exists(dir + "/" + picture));
  EXPECT_EQ(pictures, (std::vector<std::string>{"0001.png", "0002.png", "0003.png"}));
  // Each caption names its wait and the keys typed since the one before.
  EXPECT_EQ(Texts(index, "<figcaption>", "</figcaption>"),
            (std::vector<std::string>{"0001\n", "0002  Enter\n", "0003  Enter\n"}));
}

// The gallery lays its screens out side by side: in the browser's picture of
// the page, one row of pixels crosses all three.
TEST_F(Gallery, TheGalleryIsAGridOfScreens) {
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(Run({"--screens", dir, "--screen-format", "html,png"}, e2e::kThreeScreens), 75);
  std::string shot = work_.str() + "/gallery.png";
  std::string command = ShellQuoted(browser_) +
                        " --no-sandbox --disable-gpu --no-first-run --hide-scrollbars"
                        " --window-size=1600,900 --user-data-dir=" +
                        ShellQuoted(work_.Sub("profile")) + " --screenshot=" + ShellQuoted(shot) +
                        " " + ShellQuoted("file://" + dir + "/index.html") + " 2>/dev/null";
  int status = 0;
  e2e::RunCommand({"sh", "-c", command}, &status);
  ASSERT_EQ(status, 0);
  auto page = testing_support::ReadPng(shot);
  ASSERT_TRUE(page.read);
  // The light grey of the screens' title box, on its blank row; the page has none of it.
  int best = 0;
  for (int y = 0; y < page.picture.height; ++y) {
    int runs = 0, length = 0;
    for (int x = 0; x < page.picture.width; ++x) {
      length = page.picture.At(x, y) == 0xAAAAAA ? length + 1 : 0;
      runs += length == 200;
    }
    if (runs > best) best = runs;
  }
  EXPECT_EQ(best, 3);
}

TEST_F(Gallery, MarkupInTheScreenStaysText) {
  testing_support::TestMachine tm{machine::MachineConfig{}};
  const std::string rows[] = {"<script>document.body.innerHTML='gone'</script>",
                              "<b>bold?</b> &amp; &lt; \"quoted\" 'single'",
                              std::string("\x1B[2J \x01\x02 \xFF|\x00|\xDB\xB0", 15)};
  for (size_t r = 0; r < 3; ++r) {
    uint8_t* cells = tm.m().video.MutableCells() + r * 160;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      cells[i * 2] = uint8_t(rows[r][i]);
      cells[i * 2 + 1] = uint8_t(0x1E + r);
    }
  }
  std::string page = work_.str() + "/markup.html";
  work_.Write("markup.html", machine::ScreenHtml(tm.m().video, "Markup", {}));
  std::string dom = Dom(page);
  EXPECT_EQ(dom.find("<b>"), std::string::npos);
  EXPECT_EQ(dom.find("<script>"), std::string::npos);
  EXPECT_EQ(ScreenText(dom), machine::ScreenText(tm.m().video, false));
}

}  // namespace
