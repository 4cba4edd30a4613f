/*
 * Checks the helpers that find, make and remove missing directories. LibraryWalk, built on
 * std::filesystem, is the reference that MissingDirs must match string for string, and the list
 * MissingDirs returns is what RemoveDirs takes to undo MakeDirs.
 */
#include "machine/output_dirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The walk the C++ library's file system functions give, which the program made before.
std::vector<std::string> LibraryWalk(const std::string& path) {
  std::vector<std::string> missing;
  std::error_code ec;
  // The walk climbs to the first ancestor that exists, so the deepest missing path comes first. A
  // trailing slash counts as a step: made/a/b/ gives itself, then made/a/b, then made/a.
  for (fs::path p = fs::absolute(path, ec); !ec && !p.empty() && !fs::exists(p, ec);
       p = p.parent_path()) {
    missing.push_back(p.string());
    // The root is its own parent, so climbing further would never end.
    if (p == p.parent_path()) break;
  }
  return missing;
}

// Paths below a directory holding "made/" and a file "file", relative to it
// (the test runs there) or absolute.
TEST(OutputDirs, MissingDirsWalkUpAsTheLibraryDoes) {
  TempDir work;
  work.Sub("made");
  work.Write("file", "x");
  const std::string cases[] = {
      "made", "made/a/b/c", "made/a/b/", "made//a///b",  "made/./a/../b", "file/a",     "a",
      "a/b/", "/",          "//",        "made/a/b/c/d", "./x/y",         "../nowhere", "made/",
  };
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The working directory belongs to the whole process, so it is put back after the loop.
  ASSERT_EQ(chdir(work.str().c_str()), 0);
  for (const std::string& relative : cases) {
    for (const std::string& path : {relative, work.str() + "/" + relative}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(machine::MissingDirs(path), LibraryWalk(path));
    }
  }
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(OutputDirs, MadeDirsAreTakenBackDeepestFirst) {
  TempDir work;
  std::string deep = work.str() + "/s/deep//er";
  // The list must be taken before MakeDirs, as afterwards nothing is missing. The doubled slash
  // adds no entry: er, deep and s make three.
  std::vector<std::string> missing = machine::MissingDirs(deep);
  ASSERT_EQ(missing.size(), 3u);
  ASSERT_TRUE(machine::MakeDirs(deep));
  EXPECT_TRUE(fs::is_directory(work.str() + "/s/deep/er"));
  EXPECT_TRUE(machine::MakeDirs(deep)) << "an existing directory is fine";
  machine::RemoveDirs(missing);
  EXPECT_FALSE(fs::exists(work.str() + "/s"));
}

TEST(OutputDirs, AFileInTheWayIsNoDirectory) {
  TempDir work;
  work.Write("file", "x");
  EXPECT_FALSE(machine::MakeDirs(work.str() + "/file"));
  EXPECT_FALSE(machine::MakeDirs(work.str() + "/file/sub"));
  EXPECT_TRUE(fs::is_regular_file(work.str() + "/file"));
}

}  // namespace
