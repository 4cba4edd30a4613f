// Screenshots: the numbering that never writes over a file, and the key.
#include "machine/frontend/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "machine/frontend/key_decoder.h"
#include "machine/frontend/screen_file.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

// The cases share one directory, so each starts from the files the earlier ones left. Case one
// writes number 1; case two plants a picture numbered 2 and gets 3; case three plants a text
// numbered 4 and gets 5. Moving or dropping a case changes the names expected after it.
TEST(Screenshot, TakesTheFirstNumberNeitherFileHas) {
  TempDir dir;
  TestMachine tm{MachineConfig{}};
  uint8_t* cells = tm.m().video.MutableCells();
  cells[0] = 'Q';
  struct Case {
    const char* existing;  // a file there before
    const char* expected;  // the name told
  };
  const Case cases[] = {
      {nullptr, "tarninst-1.png"},
      {"tarninst-2.png", "tarninst-3.png"},  // 2 has a picture of someone else's
      {"tarninst-4.txt", "tarninst-5.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.existing) dir.Write(c.existing, "keep");
    std::string shown;
    ASSERT_TRUE(TakeScreenshot(tm.m().video, PictureOptions{}, dir.str(), &shown)) << shown;
    EXPECT_EQ(shown, c.expected);
    // Dropping the four characters of ".png" leaves the name both files share: "tarninst-3.png"
    // gives "tarninst-3".
    std::string base = std::string(c.expected).substr(0, std::string(c.expected).size() - 4);
    EXPECT_EQ(dir.Read(base + ".txt"), ScreenText(tm.m().video, false));
    // A PNG file starts with the byte 89h and then the letters "PNG", so the comparison begins at
    // byte 1.
    EXPECT_EQ(dir.Read(base + ".png").substr(1, 3), "PNG");
    if (c.existing) {
      EXPECT_EQ(dir.Read(c.existing), "keep");
    }
  }
  // No half pair left where a number was passed over.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tarninst-2.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tarninst-4.png"));
}

TEST(Screenshot, WithoutTheFontTheTextIsSavedAndTheFontNamed) {
  TempDir dir;
  TestMachine tm{MachineConfig{}};
  std::string font = dir.str() + "/missing.psf.gz";
  // The environment belongs to the whole process: left set, the variable would reach the tests
  // that run after this one.
  setenv("TARNINST_FONT", font.c_str(), 1);
  std::string shown;
  // The result is true although there is no picture, since saving the text is enough.
  EXPECT_TRUE(TakeScreenshot(tm.m().video, PictureOptions{}, dir.str(), &shown));
  unsetenv("TARNINST_FONT");
  EXPECT_EQ(shown, "tarninst-1.txt (no picture: the font " + font + " cannot be used)");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tarninst-1.png"));
}

TEST(Screenshot, ADirectoryThatCannotBeWrittenIsSaidSo) {
  TestMachine tm{MachineConfig{}};
  std::string shown;
  EXPECT_FALSE(TakeScreenshot(tm.m().video, PictureOptions{}, "/nonexistent/dir", &shown));
  EXPECT_EQ(shown, "cannot save the screen in /nonexistent/dir: No such file or directory");
}

TEST(Screenshot, AltF12IsTheMachinesKey) {
  // ESC [ 24 ~ is F12 and the parameter 3 adds Alt. The whole sequence must give one event, not an
  // Escape followed by characters.
  std::vector<KeyEvent> keys = DecodeKeys("\x1B[24;3~");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].kind, KeyEvent::Kind::kScreenshot);
}

}  // namespace
}  // namespace machine
