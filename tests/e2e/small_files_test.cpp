// Thousands of small files onto a host directory: the writer thread writes
// most of them while the program goes on, and every one reaches the host with
// its bytes and its time. (Under ThreadSanitizer this is the run it watches.)
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"
#include "support/run_binary.h"
#include "support/test_machine.h"

namespace {

TEST(SmallFiles, FiveThousandReachTheHostWhole) {
  testing_support::TempDir work;
  std::string source = work.Sub("source");
  const std::time_t stamp = e2e::LocalStamp(1991, 5, 20, 10, 0, 0);
  for (int i = 0; i < 5000; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "DATA/F%05d.DAT", i);
    e2e::WriteFile(source, name, testing_support::Pattern(1024 + (i * 37) % 7168, name), stamp);
  }
  e2e::WriteFile(source, "TAGFILE", "\\DATA\\*.*\r\n", stamp);
  std::string dest = work.Sub("dest");
  auto run = testing_support::RunBinary(
      work, {"-A", source + ",label=PROGRAM", "-C", dest, "--heap", "1M"}, "Enter Enter Y N\n");
  ASSERT_TRUE(e2e::EndedWith(run, 0));
  ASSERT_EQ(e2e::FileList(dest + "/TARN3").size(), 5000u);
  for (const std::string& f : e2e::FileList(dest + "/TARN3")) {
    ::testing::AssertionResult same =
        e2e::InstalledCopy(source + "/DATA/" + f, dest + "/TARN3/" + f);
    ASSERT_TRUE(same) << f;
  }
}

}  // namespace
