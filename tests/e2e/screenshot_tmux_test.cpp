// The screenshot key of the interactive terminal, and the recording of an
// interactive run, driven through tmux.
#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "e2e/demo_screens.h"
#include "e2e/e2e_support.h"
#include "e2e/mini_terminal.h"

namespace {

using testing_support::ShellQuoted;

class Screenshot : public e2e::DemoScreens {
 protected:
  void SetUp() override {
    if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    DemoScreens::SetUp();
  }
  // The interactive program in a directory of its own.
  std::string Command(const std::string& dir, const std::string& extra) {
    std::string command = "cd " + ShellQuoted(dir) + " && " + ShellQuoted(TARN_BINARY);
    for (const std::string& a : Machine()) command += " " + ShellQuoted(a);
    return "sh -c " + ShellQuoted(command + " " + extra + "; echo status $?; sleep 30");
  }
};

bool PictureSize(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  *width = int(image.width);
  *height = int(image.height);
  png_image_free(&image);
  return true;
}

std::string FirstRows(const std::string& pane, int rows) {
  std::string out;
  size_t at = 0;
  for (int r = 0; r < rows && at < pane.size(); ++r) {
    size_t end = pane.find('\n', at);
    out += pane.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

TEST_F(Screenshot, TheKeyAndTheMenuSaveTheScreenBesideWhatIsThere) {
  std::string dir = work_.Sub("here");
  // Numbers already taken, by either file, are passed over.
  work_.Write("here/tarninst-1.txt", "mine\n");
  work_.Write("here/tarninst-2.png", "mine too\n");
  std::string cast = work_.str() + "/run.cast", screen = work_.str() + "/final.txt";
  testing_support::TmuxSession tmux(
      work_, 80, 26,
      Command(dir, "--record " + ShellQuoted(cast) + " --screen " + ShellQuoted(screen)));
  ASSERT_TRUE(tmux.WaitFor("INSTALLATION PROGRAM")) << tmux.Screen();
  tmux.Keys("M-F12");
  ASSERT_TRUE(tmux.WaitFor("Screen saved as tarninst-3.png")) << tmux.Screen();
  EXPECT_EQ(e2e::ReadFile(dir + "/tarninst-1.txt"), "mine\n");
  EXPECT_EQ(e2e::ReadFile(dir + "/tarninst-2.png"), "mine too\n");
  EXPECT_FALSE(e2e::Exists(dir + "/tarninst-2.txt"));
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(dir + "/tarninst-3.png", &w, &h));
  // The VGA's raster of 9 x 16 cells.
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 400);
  // The text is the PC screen the terminal shows above its status line.
  EXPECT_EQ(e2e::ReadFile(dir + "/tarninst-3.txt"), FirstRows(tmux.Screen(), 25));

  // The next key gives the status line back.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter the destination drive")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor(": disks")) << tmux.Screen();

  // The disk menu's last entry.
  tmux.Keys("F12");
  ASSERT_TRUE(tmux.WaitFor("save the screen")) << tmux.Screen();
  tmux.Keys("Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("Screen saved as tarninst-4.png")) << tmux.Screen();
  EXPECT_NE(e2e::ReadFile(dir + "/tarninst-4.txt").find("Enter the destination drive"),
            std::string::npos);

  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.WaitFor("status 0")) << tmux.Screen();
  // The recording of the run replays to the screen it ended on.
  e2e::Cast c = e2e::ReadCast(cast);
  EXPECT_EQ(c.header["height"], 26);
  // A row more than the recording's: it ends with the cursor below it.
  e2e::MiniTerminal term(80, 27);
  ASSERT_TRUE(term.Feed(c.output));
  EXPECT_EQ(term.Text(25), e2e::ReadFile(screen));
  ASSERT_FALSE(c.times.empty());
  EXPECT_GT(c.times.back(), 0.0);
}

}  // namespace
