// Screen files in every format from a real run of the demo installation.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"

namespace {

using testing_support::RunBinary;
using testing_support::TempDir;

using ScreenFormats = e2e::DemoScreens;
using e2e::kThreeScreens;

bool IsPng(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  *width = int(image.width);
  *height = int(image.height);
  png_image_free(&image);
  return true;
}

TEST_F(ScreenFormats, ScreensComeInEveryFormatAsked) {
  std::string dir = work_.str() + "/screens";
  EXPECT_EQ(Run({"--screens", dir, "--screen-format", "txt,png,html,ansi"}, kThreeScreens), 75);
  std::vector<std::string> texts = e2e::ScreensIn(dir);
  ASSERT_EQ(texts.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    std::string base = dir + "/000" + std::to_string(n);
    SCOPED_TRACE(base);
    int w = 0, h = 0;
    ASSERT_TRUE(IsPng(base + ".png", &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    std::string html = e2e::ReadFile(base + ".html");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    std::string ansi = e2e::ReadFile(base + ".ans");
    EXPECT_NE(ansi.find("\033[0;38;2;"), std::string::npos);
  }
  EXPECT_TRUE(e2e::Exists(dir + "/index.html"));
  EXPECT_NE(texts[1].find("Enter the destination drive"), std::string::npos);

  // Without the list only text, as before.
  std::string plain = work_.str() + "/plain";
  EXPECT_EQ(Run({"--screens", plain}, kThreeScreens), 75);
  EXPECT_EQ(e2e::FileList(plain), (std::vector<std::string>{"0001.txt", "0002.txt", "0003.txt"}));
  EXPECT_EQ(e2e::ScreensIn(plain), texts);
}

TEST_F(ScreenFormats, TheScreenFileTakesTheFormatOfItsName) {
  struct Case {
    const char* name;
    const char* starts;  // the file's first bytes
  };
  const Case cases[] = {
      {"final.png", "\x89PNG\r\n"},        {"final.PNG", "\x89PNG\r\n"},
      {"final.html", "<!DOCTYPE html>"},   {"final.ans", "\033[0;38;2;"},
      {"final.txt", "      \xE2\x95\x94"}, {"final.screen", "      \xE2\x95\x94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = work_.str() + "/" + c.name;
    EXPECT_EQ(Run({"--screen", path}, "Enter\n"), 75);
    std::string bytes = e2e::ReadFile(path);
    EXPECT_EQ(bytes.substr(0, std::string(c.starts).size()), c.starts);
  }
}

TEST_F(ScreenFormats, PicturesWithoutTheFontAreRefused) {
  setenv("TARNINST_FONT", (work_.str() + "/no-such-font.pcf.gz").c_str(), 1);
  for (auto args :
       {std::vector<std::string>{"--screens", work_.str() + "/s", "--screen-format", "txt,png"},
        std::vector<std::string>{"--screen", work_.str() + "/final.png"}}) {
    std::string messages;
    EXPECT_EQ(Run(args, "Enter\n", &messages), 64);
    EXPECT_NE(messages.find("install the package xfonts-terminus-dos"), std::string::npos)
        << messages;
  }
  EXPECT_FALSE(e2e::Exists(work_.str() + "/final.png"));
  // Text and the other formats need no font.
  EXPECT_EQ(Run({"--screens", work_.str() + "/s", "--screen-format", "txt,html,ansi"}, "Enter\n"),
            75);
  unsetenv("TARNINST_FONT");
}

TEST(ScreenFormatOption, ListsAreCheckedOnTheCommandLine) {
  TempDir work;
  struct Case {
    const char* list;
    int status;
  };
  const Case cases[] = {{"txt", 75}, {"png,ansi", 75}, {"html,txt,html", 75},
                        {"gif", 64}, {"txt,", 64},     {"", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    auto run = RunBinary(work, {"-A", work.Sub("a"), "--screen-format", c.list}, "");
    EXPECT_EQ(run.status, c.status) << run.stderrText;
  }
}

}  // namespace

namespace {

TEST_F(ScreenFormats, AnAnsiScreenShowsInATerminalAsTheTextScreen) {
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(Run({"--screens", dir, "--screen-format", "txt,ansi"}, e2e::kThreeScreens), 75);
  std::string show = "cat " + testing_support::ShellQuoted(dir + "/0003.ans") + "; sleep 30";
  testing_support::TmuxSession tmux(work_, 80, 27, "sh -c " + testing_support::ShellQuoted(show));
  ASSERT_TRUE(tmux.WaitFor("Press  Ctrl-C")) << tmux.Screen();
  std::string expected = e2e::ReadFile(dir + "/0003.txt");
  EXPECT_EQ(tmux.Screen().substr(0, expected.size()), expected) << tmux.Screen();
  // Colours as 24-bit escape sequences: the grey of the frame on black.
  EXPECT_NE(e2e::ReadFile(dir + "/0003.ans").find("\033[0;38;2;170;170;170;48;2;0;0;0m"),
            std::string::npos);
}

}  // namespace
