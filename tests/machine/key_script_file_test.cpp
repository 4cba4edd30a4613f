#include "machine/frontend/key_script_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;

std::string Sized(const TempDir& dir, const std::string& name, uintmax_t size) {
  std::string path = dir.str() + "/" + name;
  std::ofstream(path) << "Enter";
  std::filesystem::resize_file(path, size);
  return path;
}

// A bound socket in dir: a file that cannot be read as a script.
std::string Socket(const TempDir& dir) {
  std::string path = dir.str() + "/socket";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  return path;
}

// Any file that can be read to its end is a key script, up to the limit; the
// kinds that cannot be are refused before they are opened.
TEST(KeyScriptFile, WhatCanBeReadToItsEndUpToTheLimit) {
  TempDir dir;
  dir.Write("keys.txt", "Enter Y\n");
  struct Case {
    std::string path;
    size_t size;        // the bytes read
    std::string error;  // empty: read
    bool checked;       // refused by the check, before anything is opened
  };
  const Case cases[] = {
      {dir.str() + "/keys.txt", 8, "", false},
      {Sized(dir, "full", kMaxKeyScriptBytes), kMaxKeyScriptBytes, "", false},
      {"/dev/null", 0, "", false},
      {Sized(dir, "over", kMaxKeyScriptBytes + 1), 0, "is larger than 16 MB", true},
      {"/dev/zero", 0, "is larger than 16 MB", false},
      {dir.str(), 0, "is a directory, not a file", true},
      {Socket(dir), 0, "is not a file, a pipe or a character device", true},
      {dir.str() + "/missing", 0, "cannot read the key script", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text, error;
    EXPECT_EQ(CheckKeyScriptFile(c.path, &error), !c.checked) << error;
    bool read = ReadKeyScriptFile(c.path, &text, &error);
    EXPECT_EQ(read, c.error.empty());
    if (c.error.empty()) {
      EXPECT_EQ(text.size(), c.size);
    } else {
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// A FIFO waits for its writer and is read until the writer closes it; a pipe
// through its descriptor's name (as a shell's <(...) hands it over) too.
TEST(KeyScriptFile, FifosAndPipesAreReadToTheirEnd) {
  TempDir dir;
  std::string fifo = dir.str() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream out(fifo);
    out << "Enter ";
    out.flush();
    out << "Esc\n";
  });
  std::string text, error;
  EXPECT_TRUE(ReadKeyScriptFile(fifo, &text, &error)) << error;
  writer.join();
  EXPECT_EQ(text, "Enter Esc\n");

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "Y N\n", 4), 4);
  close(fds[1]);
  std::string named = "/dev/fd/" + std::to_string(fds[0]);
  EXPECT_TRUE(ReadKeyScriptFile(named, &text, &error)) << error;
  close(fds[0]);
  EXPECT_EQ(text, "Y N\n");
}

// Loaded before the run, the text is what the run's script is, and the file
// is not read again (a pipe would have nothing left).
TEST(KeyScriptFile, ALoadedScriptIsTheRunsScript) {
  TempDir dir;
  dir.Write("keys.txt", "Enter\n");
  MachineConfig config;
  config.keysFile = dir.str() + "/keys.txt";
  std::string error;
  ASSERT_TRUE(LoadKeyScript(&config, &error)) << error;
  std::filesystem::remove(config.keysFile);
  std::string text;
  ASSERT_TRUE(KeyScriptText(config, &text, &error)) << error;
  EXPECT_EQ(text, "Enter\n");

  MachineConfig none;
  EXPECT_TRUE(LoadKeyScript(&none, &error));
  EXPECT_FALSE(none.keysText) << "no --keys, nothing to read";
}

}  // namespace
}  // namespace machine
