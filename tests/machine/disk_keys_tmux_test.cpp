// The disk keys of the interactive terminal, driven through tmux: a program
// of our own (this test binary, run inside tmux with TARN_DISK_KEYS_DIR set)
// that shows the code of every key it gets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "machine/machine.h"
#include "support/test_machine.h"
#include "support/tmux_session.h"

namespace machine {
namespace {

using testing_support::ShellQuoted;
using testing_support::TempDir;
using testing_support::TmuxSession;

int EchoKeys(int, char**) {
  for (;;) {
    uint16_t key = Current().keyboard.ReadKey();
    char text[32];
    std::snprintf(text, sizeof text, "key %04X", key);
    uint8_t* cells = Current().video.MutableCells();
    for (int i = 0; text[i]; ++i) cells[(2 * 80 + 2 + i) * 2] = uint8_t(text[i]);
    if (key == 0x2E03) return 0;
  }
}

TEST(DiskKeysDemo, Program) {
  const char* dir = std::getenv("TARN_DISK_KEYS_DIR");
  if (!dir) GTEST_SKIP() << "the disk key tests run this inside tmux";
  MachineConfig config;
  for (const char* name : {"one", "two"}) {
    MediumArg s;
    s.path = std::string(dir) + "/" + name;
    s.label = name == std::string("one") ? "ONE" : "TWO";
    config.boxA.push_back(s);
  }
  EXPECT_EQ(machine::Run(config, EchoKeys), 0);
}

class DiskKeys : public testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    box = work.Sub("box");
    work.Sub("box/one");
    work.Sub("box/two");
  }

  std::string Command() const {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    return "TARN_DISK_KEYS_DIR=" + ShellQuoted(box) + " " + ShellQuoted(exe) +
           " --gtest_filter=DiskKeysDemo.Program";
  }

  TempDir work;
  std::string box;
};

TEST_F(DiskKeys, CtrlF4ChangesToTheNextMediumWithoutReachingTheProgram) {
  TmuxSession tmux(work, 80, 26, Command());
  ASSERT_TRUE(tmux.WaitFor("A: ONE 1/2")) << tmux.Screen();
  tmux.Keys("C-F4");
  ASSERT_TRUE(tmux.WaitFor("A: TWO 2/2")) << tmux.Screen();
  // Ctrl-\ is the same for a terminal without Ctrl-F4.
  tmux.Keys("'C-\\'");
  ASSERT_TRUE(tmux.WaitFor("A: ONE 1/2")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("key "), std::string::npos) << tmux.Screen();
  tmux.Keys("F4");
  EXPECT_TRUE(tmux.WaitFor("key 3E00")) << tmux.Screen();
}

TEST_F(DiskKeys, F12MakesANewDiskOfTheFormatChosen) {
  TmuxSession tmux(work, 80, 26, Command());
  ASSERT_TRUE(tmux.WaitFor("A: ONE 1/2")) << tmux.Screen();
  tmux.Keys("F12");
  ASSERT_TRUE(tmux.WaitFor("new formatted disk")) << tmux.Screen();
  tmux.Keys("Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("New disk: format")) << tmux.Screen();
  // Every floppy format is offered; 4 picks the fourth, 360K.
  EXPECT_NE(tmux.Screen().find("1.44M"), std::string::npos) << tmux.Screen();
  tmux.Keys("4");
  ASSERT_TRUE(tmux.WaitFor("A: newdisk1.img 3/3")) << tmux.Screen();
  EXPECT_EQ(std::filesystem::file_size(box + "/newdisk1.img"), 720u * 512);
  EXPECT_EQ(tmux.Screen().find("key "), std::string::npos) << tmux.Screen();

  // Esc at the format leaves the box as it is.
  tmux.Keys("F12");
  ASSERT_TRUE(tmux.WaitFor("new formatted disk")) << tmux.Screen();
  tmux.Keys("Down Enter");
  ASSERT_TRUE(tmux.WaitFor("New disk: format")) << tmux.Screen();
  // A lone Esc is told from the start of a sequence by the pause after it.
  for (const char* key : {"Escape", "Escape", "C-c"}) {
    tmux.Keys(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(tmux.WaitFor("key 2E03")) << tmux.Screen();
  EXPECT_FALSE(std::filesystem::exists(box + "/newdisk2.img"));
}

}  // namespace
}  // namespace machine
