// Screen files in every format from a real run of the demo installation:
// the adapters' pictures, the status line under the screen, the contact
// sheet, and ANSI files as the distribution's ANSI renderer reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "machine/frontend/contact_sheet.h"
#include "machine/frontend/font.h"
#include "machine/frontend/screen_ansi.h"
#include "machine/frontend/screen_file.h"
#include "support/picture_files.h"

namespace {

using testing_support::ReadPng;
using testing_support::RunBinary;
using testing_support::TempDir;

using ScreenFormats = e2e::DemoScreens;
using e2e::kThreeScreens;

// Colours as 0xRRGGBB, indexed by half an attribute byte: the high four bits choose the
// background, the low four the text. Entries must stay distinct, since the contact sheet test
// turns pixels back into indexes through this table.
constexpr uint32_t kPc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// One run writes three numbered screens in five formats. Each format is checked by its opening
// bytes or size, and the PNG also by the text read back from it, which must equal the .txt file of
// the same number.
TEST_F(ScreenFormats, ScreensComeInEveryFormatAsked) {
  std::string dir = work_.str() + "/screens";
  EXPECT_EQ(
      Run({"--screens", dir, "--screen-format", "txt,png,html,ansi,ansi-utf8"}, kThreeScreens), 75);
  std::vector<std::string> texts = e2e::ScreensIn(dir);
  ASSERT_EQ(texts.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    // Three fixed zeros give the four-digit names only while n is below 10.
    std::string base = dir + "/000" + std::to_string(n);
    SCOPED_TRACE(base);
    auto png = ReadPng(base + ".png");
    ASSERT_TRUE(png.read);
    // 80 columns of 9 pixels make 720, and 25 rows of 16 make 400.
    EXPECT_EQ(png.picture.width, 720);
    EXPECT_EQ(png.picture.height, 400);
    // The picture says what the screen says.
    EXPECT_EQ(png.text, texts[size_t(n - 1)]);
    std::string html = e2e::ReadFile(base + ".html");
    // Searching backwards from position 0 can match only there, so this means "starts with". The
    // ANSI checks below do the same.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    std::string ansi = e2e::ReadFile(base + ".ans");
    EXPECT_EQ(ansi.rfind("\033[0;", 0), 0u);
    // Keeps the subtraction below from wrapping round on a short file.
    ASSERT_GT(ansi.size(), 129u);
    // A SAUCE record is 128 bytes at the end of the file, with the end-of-file byte 0x1A before
    // it, hence 129. The eight bytes compared are that 0x1A, the identifier and the version.
    EXPECT_EQ(ansi.substr(ansi.size() - 129, 8), "\x1ASAUCE00");
    EXPECT_EQ(ansi.find('\n'), std::string::npos) << "rows wrap after their 80th cell";
    EXPECT_EQ(e2e::ReadFile(base + ".utf8.ans").rfind("\033[0;38;2;", 0), 0u);
  }
  EXPECT_TRUE(e2e::Exists(dir + "/index.html"));
  EXPECT_TRUE(e2e::Exists(dir + "/index.png"));
  EXPECT_NE(texts[1].find("Enter the destination drive"), std::string::npos);

  // Without the list only text, as before.
  std::string plain = work_.str() + "/plain";
  EXPECT_EQ(Run({"--screens", plain}, kThreeScreens), 75);
  // The whole directory is compared, so a text-only run must not leave an index or a picture
  // either.
  EXPECT_EQ(e2e::FileList(plain), (std::vector<std::string>{"0001.txt", "0002.txt", "0003.txt"}));
  EXPECT_EQ(e2e::ScreensIn(plain), texts);
}

// The ending is matched without regard to case, .utf8.ans is told apart from .ans, and an ending
// that names no format, such as .screen, gives text.
TEST_F(ScreenFormats, TheScreenFileTakesTheFormatOfItsName) {
  struct Case {
    const char* name;
    const char* starts;  // the file's first bytes
  };
  const Case cases[] = {
      {"final.png", "\x89PNG\r\n"},           {"final.PNG", "\x89PNG\r\n"},
      {"final.html", "<!DOCTYPE html>"},      {"final.ans", "\033[0;37;40m "},
      {"final.utf8.ans", "\033[0;38;2;"},     {"final.txt", "      \xE2\x95\x94"},
      {"final.screen", "      \xE2\x95\x94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = work_.str() + "/" + c.name;
    EXPECT_EQ(Run({"--screen", path}, "Enter\n"), 75);
    std::string bytes = e2e::ReadFile(path);
    // Compares only as many bytes as the case lists; the rest of the file is not looked at.
    EXPECT_EQ(bytes.substr(0, std::string(c.starts).size()), c.starts);
  }
}

TEST_F(ScreenFormats, PicturesFollowTheDisplayThePictureKindAndTheScale) {
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  // Sizes follow from 80 x 25 cells: mono cells are 9 x 14, CGA cells 8 x 8, plain ones 8 x 16.
  // The scale multiplies the status row too: (200 + 8) * 3 = 624 in the last case.
  const Case cases[] = {
      {{}, 720, 400},
      {{"--display", "mono"}, 720, 350},
      {{"--display", "mono", "--mono-colour", "amber"}, 720, 350},
      {{"--display", "cga"}, 640, 200},
      {{"--picture", "plain"}, 640, 400},
      {{"--display", "mono", "--picture", "plain"}, 640, 400},
      {{"--screen-scale", "2"}, 1440, 800},
      {{"--display", "cga", "--screen-scale", "3", "--screen-status"}, 1920, 624},
  };
  for (const Case& c : cases) {
    std::string path = work_.str() + "/final.png";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--screen", path});
    // Taken after --screen is appended, so there is a first argument even in the case that has
    // none of its own.
    SCOPED_TRACE(args[0]);
    ASSERT_EQ(Run(args, "Enter\n"), 75);
    auto png = ReadPng(path);
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.picture.width, c.width);
    EXPECT_EQ(png.picture.height, c.height);
  }
}

TEST_F(ScreenFormats, TheStatusLineIsARowUnderTheScreen) {
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(
      Run({"--screens", dir, "--screen-format", "txt,png,html", "--screen-status"}, "Enter\n"), 75);
  std::vector<std::string> lines = e2e::Lines(e2e::ReadFile(dir + "/0001.txt"));
  // 25 screen rows and the status row, which is therefore lines[25].
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[25].rfind("A: PROGRAM 1/1  C: ", 0), 0u) << lines[25];
  auto png = ReadPng(dir + "/0001.png");
  ASSERT_TRUE(png.read);
  // One more row of 16 pixels under the 400 of the screen; its first pixel line is y = 400,
  // sampled below.
  EXPECT_EQ(png.picture.height, 416);
  EXPECT_EQ(png.text, e2e::ReadFile(dir + "/0001.txt"));
  // Reverse video: the light grey of the row's background under its first letter.
  EXPECT_EQ(png.picture.At(0, 400), kPc[7]);
  std::string html = e2e::ReadFile(dir + "/0001.html");
  size_t status = html.find("<pre class=\"status\">");
  ASSERT_NE(status, std::string::npos);
  // The search begins at the status element, so the same words in the screen above it cannot
  // satisfy the check.
  EXPECT_NE(html.find("A: PROGRAM 1/1", status), std::string::npos);
}

TEST_F(ScreenFormats, AFontThatCannotBeUsedIsRefusedNamingIt) {
  // Opening a FIFO for reading waits for a writer, and none ever comes here, so the run has to
  // refuse the font without blocking on it.
  std::string fifo = work_.str() + "/font.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    // Only tested for null. The variable set is TARNINST_FONT in each such case, and its value is
    // the font field.
    const char* variable;  // TARNINST_FONT, or null
    std::vector<std::string> args;
    std::string font;
  };
  std::string missing = work_.str() + "/no-such-font.psf.gz";
  // The variable matters once a picture or recording is asked for, even if PNG is only one format
  // in the list. The option --font is checked even when the run makes no picture.
  const Case cases[] = {
      {"missing", {"--screen", work_.str() + "/final.png"}, missing},
      {"missing", {"--screens", work_.str() + "/s", "--screen-format", "txt,png"}, missing},
      {"fifo", {"--record", work_.str() + "/run.gif"}, fifo},
      {nullptr, {"--font", fifo}, fifo},
      {nullptr,
       {"--font", missing, "--picture", "plain", "--screen", work_.str() + "/f.png"},
       missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    if (c.variable) setenv("TARNINST_FONT", c.font.c_str(), 1);
    std::string messages;
    EXPECT_EQ(Run(c.args, "Enter\n", &messages), 64);
    // Cleared after each run, or the cases that use --font would inherit the font of an earlier
    // one.
    unsetenv("TARNINST_FONT");
    EXPECT_NE(messages.find("the font " + c.font + " cannot be used"), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("install the package"), std::string::npos) << messages;
  }
  EXPECT_FALSE(e2e::Exists(work_.str() + "/final.png"));
  // Text and the other formats need no font.
  setenv("TARNINST_FONT", fifo.c_str(), 1);
  // The same FIFO that stopped the recording above does no harm here, because none of these
  // formats draws with a font.
  EXPECT_EQ(Run({"--screens", work_.str() + "/s", "--screen-format", "txt,html,ansi"}, "Enter\n"),
            75);
  unsetenv("TARNINST_FONT");
}

// Rebuilds the sheet's contents from the single PNG files and compares pixel by pixel: each
// thumbnail against its screen at half size, then the first caption line against the font's
// glyphs. Positions come from the program's own layout function.
TEST_F(ScreenFormats, TheContactSheetHoldsEveryScreenWithItsCaption) {
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(Run({"--screens", dir, "--screen-format", "png"}, kThreeScreens), 75);
  auto sheet = ReadPng(dir + "/index.png");
  ASSERT_TRUE(sheet.read);
  std::string error;
  auto font = machine::PictureFont(machine::PictureKind::kVga, "", &error);
  ASSERT_TRUE(font) << error;
  machine::SheetLayout layout = machine::SheetLayoutOf(3, 720, 400, 16);
  ASSERT_EQ(sheet.picture.width, layout.width);
  ASSERT_EQ(sheet.picture.height, layout.height);
  // The caption of each wait: its number, the keys of the script since the
  // wait before, and no disk asked for yet.
  const char* keys[] = {"", "Enter", "Enter"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    auto screen = ReadPng(dir + "/000" + std::to_string(i + 1) + ".png");
    ASSERT_TRUE(screen.read);
    machine::Raster raster{screen.picture.width, screen.picture.height, {}};
    for (uint32_t rgb : screen.picture.rgb)
      for (uint8_t c = 0; c < 16; ++c)
        if (kPc[c] == rgb) raster.pixels.push_back(c);
    // A pixel whose colour is not in kPc adds nothing to the raster, so a shortfall here means a
    // colour outside the palette.
    ASSERT_EQ(raster.pixels.size(), screen.picture.rgb.size());
    machine::Raster thumb = machine::Thumbnail(raster);
    // Mismatches are counted and asserted once, instead of one failure for each pixel.
    int x0 = layout.ThumbX(i), y0 = layout.ThumbY(i), wrong = 0;
    for (int y = 0; y < thumb.height; ++y)
      for (int x = 0; x < thumb.width; ++x)
        wrong += sheet.picture.At(x0 + x, y0 + y) != kPc[thumb.At(x, y)];
    EXPECT_EQ(wrong, 0) << "the thumbnail is the screen's picture at half size";
    std::vector<std::string> lines = machine::CaptionLines({i + 1, keys[i], ""});
    EXPECT_EQ(lines[0], std::string("000") + std::to_string(i + 1) + (i ? "  Enter" : ""));
    wrong = 0;
    for (size_t n = 0; n < lines[0].size(); ++n) {
      // A glyph is one byte per pixel row with the leftmost pixel in bit 0x80. Character n starts
      // 8 * n pixels to the right of the thumbnail's left edge, and is drawn in white on black.
      const uint8_t* glyph = font->Glyph(uint8_t(lines[0][n]));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          wrong += sheet.picture.At(x0 + int(n) * 8 + x, layout.CaptionY(i) + y) !=
                   ((glyph[y] & (0x80 >> x)) ? kPc[15] : kPc[0]);
    }
    EXPECT_EQ(wrong, 0) << lines[0];
  }
}

TEST(ScreenFormatOption, ListsAreCheckedOnTheCommandLine) {
  TempDir work;
  struct Case {
    const char* list;
    int status;
  };
  // Repeated formats and any order are accepted. A name that is not a screen format is refused,
  // and so is a trailing comma, although the name before it is good.
  const Case cases[] = {
      {"txt", 75},  {"png,ansi", 75}, {"html,txt,html", 75}, {"ansi-utf8,ansi", 75}, {"gif", 64},
      {"txt,", 64}, {"", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    auto run = RunBinary(work, {"-A", work.Sub("a"), "--screen-format", c.list}, "");
    EXPECT_EQ(run.status, c.status) << run.stderrText;
  }
}

}  // namespace

namespace {

TEST_F(ScreenFormats, AUtf8AnsiScreenShowsInATerminalAsTheTextScreen) {
  if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(Run({"--screens", dir, "--screen-format", "txt,ansi-utf8"}, e2e::kThreeScreens), 75);
  // The sleep keeps the session open after cat ends, so that its screen can still be read. The
  // path is quoted once for the inner command, and the whole command again for sh -c.
  std::string show = "cat " + testing_support::ShellQuoted(dir + "/0003.utf8.ans") + "; sleep 30";
  // Exactly 80 columns, the width of a screen row, and two rows more than the screen's 25, so its
  // top does not scroll away.
  testing_support::TmuxSession tmux(work_, 80, 27, "sh -c " + testing_support::ShellQuoted(show));
  ASSERT_TRUE(tmux.WaitFor("Press  Ctrl-C")) << tmux.Screen();
  std::string expected = e2e::ReadFile(dir + "/0003.txt");
  // Only the leading part is compared, because the terminal has rows below the screen.
  EXPECT_EQ(tmux.Screen().substr(0, expected.size()), expected) << tmux.Screen();
  // Colours as 24-bit escape sequences: the grey of the frame on black.
  EXPECT_NE(e2e::ReadFile(dir + "/0003.utf8.ans").find("\033[0;38;2;170;170;170;48;2;0;0;0m"),
            std::string::npos);
}

// The distribution's ANSI renderer draws a .ans file as 80 x 25 cells, each
// on the background its attribute gives, bright backgrounds included.
TEST_F(ScreenFormats, AnAnsiRendererDrawsEachCellOnItsBackground) {
  int status = 0;
  // command is a shell builtin, so it has to be asked through sh.
  e2e::RunCommand({"sh", "-c", "command -v ansilove"}, &status);
  if (status != 0) GTEST_SKIP() << "ansilove is not installed";
  std::string dir = work_.str() + "/screens";
  ASSERT_EQ(Run({"--screens", dir, "--screen-format", "txt,ansi", "--attrs"}, kThreeScreens), 75);
  // A screen of the run, and one with every background and look-alike bytes.
  testing_support::TestMachine tm{machine::MachineConfig{}};
  uint8_t* cells = tm.m().video.MutableCells();
  for (int i = 0; i < 80 * 25; ++i) {
    // Cells are pairs, character then attribute. ESC, 0x1A, carriage return and NUL are among the
    // characters because an ANSI file could take them for control bytes.
    cells[i * 2] = "Ab 7\x1B\x1A\x0D\x00 x"[i % 10];
    // The attribute changes every five cells. 2000 cells give 400 steps, so all 256 values occur,
    // and it starts again from 0 at cell 1280.
    cells[i * 2 + 1] = uint8_t((i / 5) % 256);
  }
  work_.Write("made.ans", machine::ScreenAnsiSys(tm.m().video, {}));
  work_.Write("made.txt", machine::ScreenText(tm.m().video, true));
  for (const std::string& name : {dir + "/0003", work_.str() + "/made"}) {
    SCOPED_TRACE(name);
    std::string out = name + ".ans.png";
    // -i: bit 7 is the bright background, as the file's SAUCE record says.
    e2e::RunCommand({"ansilove", "-q", "-i", "-o", out, name + ".ans"}, &status);
    ASSERT_EQ(status, 0);
    auto png = ReadPng(out);
    ASSERT_TRUE(png.read);
    ASSERT_EQ(png.picture.width, 80 * 8);
    ASSERT_EQ(png.picture.height, 25 * 16);
    std::string text = e2e::ReadFile(name + ".txt");
    std::vector<std::string> lines = e2e::Lines(text);
    ASSERT_GE(lines.size(), 51u);
    int checked = 0, wrong = 0;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        // Two hex digits per cell: column 3 of the top row is characters 6 and 7 of lines[26].
        int attr = std::stoi(lines[size_t(26 + row)].substr(size_t(col) * 2, 2), nullptr, 16);
        // The top left pixel of a cell is background in every glyph but the blocks and lines.
        char32_t ch = e2e::Cells(text, row)[size_t(col)];
        if (!(ch == U' ' || (ch >= U'0' && ch <= U'z'))) continue;
        ++checked;
        // The high four bits, all of them, are the background: 0x1F gives kPc[1], blue, and 0x9F
        // gives kPc[9], bright blue.
        wrong += png.picture.At(col * 8, row * 16) != kPc[attr >> 4];
      }
    }
    // Without a minimum, a loop that skipped all cells would pass with no mismatch. The made
    // screen has six usable characters in ten, 1200 cells.
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
