// A directory medium reads its root at the first request that needs it; a
// file of the root opened by name before then must be the one a read finds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "machine/media/dir_medium.h"
#include "support/test_machine.h"

namespace machine {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::shared_ptr<Medium> Make(const TempDir& dir, std::string* error) {
  DirMediumOptions o;
  o.hostDir = dir.str();
  o.fixed = true;
  return MakeDirMedium(o, error);
}

// What OpenExisting gives for a name: the bytes, or the DOS error.
std::string Opened(Medium& m, const std::string& name) {
  std::unique_ptr<MediumFile> f;
  Status s = m.OpenExisting({name}, false, &f);
  if (!s.ok()) return "error " + std::to_string(int(s.error));
  std::string data(f->Size(), '\0');
  uint32_t got = 0;
  EXPECT_TRUE(
      f->Read(0, reinterpret_cast<uint8_t*>(data.data()), uint32_t(data.size()), &got).ok());
  EXPECT_TRUE(f->Close().ok());
  return data.substr(0, got);
}

TEST(DirMediumRoot, FilesOpenedBeforeTheRootIsReadAreTheOnesAReadFinds) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::string want;
  } cases[] = {
      {"upper case", [](const TempDir& d) { d.Write("F.DAT", "upper"); }, "upper"},
      {"lower case only", [](const TempDir& d) { d.Write("f.dat", "lower"); }, "lower"},
      {"both spellings",
       [](const TempDir& d) {
         d.Write("f.dat", "lower");
         d.Write("F.DAT", "upper");
       },
       "upper"},
      {"a directory before a file",
       [](const TempDir& d) {
         d.Sub("F.DAT");
         d.Write("f.dat", "lower");
       },
       "error 5"},
      {"a FIFO",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo((d.str() + "/F.DAT").c_str(), 0644), 0); },
       "error 2"},
      {"a link to a file",
       [](const TempDir& d) {
         d.Write("target", "linked");
         fs::create_symlink(d.path() / "target", d.path() / "F.DAT");
       },
       "error 2"},
      {"no such file", [](const TempDir&) {}, "error 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    std::string error;
    auto unread = Make(dir, &error);
    auto read = Make(dir, &error);
    ASSERT_TRUE(unread && read) << error;
    std::vector<DirEntry> entries;
    ASSERT_TRUE(read->List({}, &entries).ok());
    EXPECT_EQ(Opened(*unread, "F.DAT"), c.want);
    EXPECT_EQ(Opened(*read, "F.DAT"), c.want);
  }
}

// A file the host adds after the medium is made lists with the rest.
TEST(DirMediumRoot, TheFirstListingShowsTheHostAsItIsThen) {
  TempDir dir;
  dir.Write("A.DAT", "a");
  std::string error;
  auto m = Make(dir, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(Opened(*m, "A.DAT"), "a");
  dir.Write("B.DAT", "b");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(m->List({}, &entries).ok());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, "B.DAT");
}

// Without search permission the root could not be read: the medium is refused
// when it is made, not at its first use.
TEST(DirMediumRoot, AnUnsearchableRootIsRefusedAtOnce) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir dir;
  std::string sub = dir.Sub("root");
  ASSERT_EQ(::chmod(sub.c_str(), 0444), 0);
  DirMediumOptions o;
  o.hostDir = sub;
  o.fixed = true;
  std::string error;
  EXPECT_FALSE(MakeDirMedium(o, &error));
  EXPECT_EQ(error, "cannot read directory " + sub);
  ::chmod(sub.c_str(), 0755);
}

}  // namespace
}  // namespace machine
