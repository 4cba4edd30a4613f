// Packed directory entries must give back the exact host name, and of several
// spellings of one DOS name a scan must keep the first in byte order.
#include "machine/media/host_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace machine {
namespace {

TEST(PackedHostEntry, GivesBackTheHostNameAndItsDosName) {
  struct Case {
    const char* host;
    bool isDir;
  } cases[] = {
      {"A", false},
      {"readme.txt", false},
      {"ReadMe.Txt", true},
      {"ABCDEFGH.XYZ", false},
      {"abcdefgh.xyz", false},
      {"ab.c", false},
      {"x\x80y.z", false},
      {"1-2_3!.$~@", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    HostEntry e = PackedHostEntry::Pack(c.host, c.isDir).Unpack();
    EXPECT_EQ(e.hostName, c.host);
    EXPECT_EQ(e.dosName, ToDosName(c.host));
    EXPECT_EQ(e.isDir, c.isDir);
  }
}

TEST(ScanHostDir, KeepsTheFirstSpellingInByteOrderSortedByFcbName) {
  testing_support::TempDir dir;
  for (const char* name : {"b.txt", "aB.txt", "AB.TXT", "Ab.txt", "ab.txt", "A", "zz", "long name"})
    dir.Write(name, "x");
  UniqueFd fd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<HostEntry> entries;
  ASSERT_TRUE(ScanHostDir(fd.get(), &entries).ok());
  std::vector<std::string> hosts;
  for (const HostEntry& e : entries) hosts.push_back(e.hostName);
  EXPECT_EQ(hosts, (std::vector<std::string>{"A", "AB.TXT", "b.txt", "zz"}));
}

}  // namespace
}  // namespace machine
