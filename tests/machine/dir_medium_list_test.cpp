// Listings of large directories, whose entries' host status is taken by
// several threads at once: each entry must come back with its own.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "machine/media/host_dir.h"
#include "tests/machine/dir_medium_fixture.h"

namespace machine::dir_test {
namespace {

constexpr int kFiles = 1500;

std::string FileName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "F%04d.DAT", n);
  return name;
}

// A DOS time two seconds apart for each file, so no two entries share one.
uint16_t TimeOf(int n) { return uint16_t(((n / 1800) << 11) | ((n / 30 % 60) << 5) | (n % 30)); }
constexpr uint16_t kDate = (20 << 9) | (6 << 5) | 15;

TEST(DirMediumList, ALargeDirectoryGivesEachEntryItsOwnSizeTimeAndKind) {
  TempDir dir;
  for (int n = 0; n < kFiles; ++n) {
    std::string name = FileName(n);
    dir.Write(name, std::string(size_t(n % 97 + n / 97), 'x'));
    struct timespec times[2] = {{0, UTIME_OMIT}, FromDosTime(kDate, TimeOf(n))};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / name).c_str(), times, 0), 0);
  }
  dir.Sub("SUBDIR");
  ASSERT_EQ(::chmod((dir.path() / FileName(7)).c_str(), 0444), 0);
  auto m = Fixed(dir);
  // Written through DOS and closed, its data still held back: the listing
  // shows it as written.
  auto held = CreateWith(*m, {"HELD.DAT"}, std::string(40000, 'h'));
  EXPECT_OK(held->Close());

  std::vector<DirEntry> list;
  EXPECT_OK(m->List({}, &list));
  ASSERT_EQ(list.size(), size_t(kFiles + 2));
  for (int n = 0; n < kFiles; ++n) {
    const DirEntry& e = list[size_t(n)];
    SCOPED_TRACE(e.name);
    ASSERT_EQ(e.name, FileName(n));
    EXPECT_EQ(e.size, uint32_t(n % 97 + n / 97));
    EXPECT_EQ(e.date, kDate);
    EXPECT_EQ(e.time, TimeOf(n));
    EXPECT_EQ(e.attr, n == 7 ? kAttrReadOnly : 0);
  }
  EXPECT_EQ(list[kFiles].name, "HELD.DAT");
  EXPECT_EQ(list[kFiles].size, 40000u);
  EXPECT_EQ(list[kFiles + 1].name, "SUBDIR");
  EXPECT_EQ(list[kFiles + 1].attr, kAttrDirectory);
  EXPECT_EQ(dir.Read("HELD.DAT"), std::string(40000, 'h'));
}

}  // namespace
}  // namespace machine::dir_test
