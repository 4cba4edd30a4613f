// HTML screens read back by a real browser: the text of the page's 25 rows is
// the text screen, and the gallery links every page in order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "machine/frontend/screen_file.h"
#include "machine/frontend/screen_html.h"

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

// The text of the element <pre class="screen">: tags dropped, entities read.
std::string ScreenText(const std::string& dom) {
  size_t start = dom.find("<pre class=\"screen\">");
  size_t end = dom.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string inner = dom.substr(start + 20, end - start - 20);
  inner = std::regex_replace(inner, std::regex("<[^>]*>"), "");
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) inner = std::regex_replace(inner, std::regex(from), to);
  // The text screen drops trailing blanks.
  std::string out, line;
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || inner[i] == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
      line.clear();
    } else {
      line += inner[i];
    }
  }
  return out;
}

std::vector<std::string> Links(const std::string& dom, const std::string& rel) {
  std::vector<std::string> out;
  std::regex link(rel.empty() ? "<a href=\"([^\"]*)\""
                              : "<a rel=\"" + rel + "\" href=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), link); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1]);
  return out;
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
  std::regex picture("<img src=\"([^\"]*)\"");
  std::vector<std::string> pictures;
  for (auto it = std::sregex_iterator(index.begin(), index.end(), picture);
       it != std::sregex_iterator(); ++it) {
    pictures.push_back((*it)[1]);
    EXPECT_TRUE(e2e::Exists(dir + "/" + pictures.back()));
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"0001.png", "0002.png", "0003.png"}));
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
