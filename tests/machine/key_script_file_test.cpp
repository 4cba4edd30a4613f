#include "machine/frontend/key_script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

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

TEST(KeyScriptFile, OnlyRegularFilesUpToTheLimit) {
  TempDir dir;
  dir.Write("keys.txt", "Enter Y\n");
  std::string fifo = dir.str() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;  // empty: read
  };
  const Case cases[] = {
      {dir.str() + "/keys.txt", ""},
      {Sized(dir, "full", kMaxKeyScriptBytes), ""},
      {Sized(dir, "over", kMaxKeyScriptBytes + 1), "is larger than 16 MB"},
      {dir.str(), "is a directory, not a file"},
      {fifo, "is a FIFO, not a file"},
      {"/dev/null", "is a device, not a file"},
      {dir.str() + "/missing", "cannot read the key script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text, error;
    bool checked = CheckKeyScriptFile(c.path, &error);
    EXPECT_EQ(checked, c.error.empty()) << error;
    bool read = ReadKeyScriptFile(c.path, &text, &error);
    EXPECT_EQ(read, c.error.empty());
    if (c.error.empty()) {
      EXPECT_EQ(text.size(), std::filesystem::file_size(c.path));
    } else {
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace machine
