// Small files DOS closes are written out by the writer thread: every look at
// one through the machine, and settling (as a wait for a key does), finds it
// as DOS wrote it, and a failure of the host shows at the next such wait.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "machine/media/dir_file.h"
#include "machine/media/host_dir.h"
#include "machine/media/write_behind.h"
#include "tests/machine/dir_medium_fixture.h"

namespace machine::dir_test {
namespace {

constexpr uint16_t kDate = (21 << 9) | (4 << 5) | 9;
constexpr uint16_t kTime = (8 << 11) | (30 << 5) | 10;
const std::string kData = "small file";

// The host file's bytes as they are now, without waiting for the writer.
std::string HostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<Medium> FixedAt(const std::string& hostDir) {
  DirMediumOptions o;
  o.hostDir = hostDir;
  o.fixed = true;
  std::string error;
  return MakeDirMedium(o, &error);
}

// NEW.DAT made through m, written, dated and closed while the writer waits.
void CloseHeldBack(Medium& m, const TempDir& dir) {
  HoldWriterForTests();
  auto f = CreateWith(m, {"NEW.DAT"}, kData);
  ASSERT_TRUE(f);
  EXPECT_OK(f->SetTime(kDate, kTime));
  EXPECT_OK(f->Close());
  if (CanWriteBehind()) {
    EXPECT_EQ(HostBytes(dir.str() + "/NEW.DAT"), "");
  }
}

void ExpectWritten(const std::string& path) {
  EXPECT_EQ(HostBytes(path), kData);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, FromDosTime(kDate, kTime).tv_sec);
}

TEST(DirMediumBehind, EveryLookAtTheFileFindsItAsWritten) {
  struct Case {
    const char* name;
    std::function<void(Medium&, const TempDir&)> look;
  } cases[] = {
      {"open and its time",
       [](Medium& m, const TempDir&) {
         std::unique_ptr<MediumFile> f;
         EXPECT_OK(m.Open({"NEW.DAT"}, false, &f));
         ASSERT_TRUE(f);
         EXPECT_EQ(f->Size(), kData.size());
         uint16_t date = 0, time = 0;
         EXPECT_OK(f->GetTime(&date, &time));
         EXPECT_EQ(date, kDate);
         EXPECT_EQ(time, kTime);
         EXPECT_OK(f->Close());
         EXPECT_EQ(ReadAll(m, {"NEW.DAT"}), kData);
       }},
      {"listing",
       [](Medium& m, const TempDir&) {
         std::vector<DirEntry> list;
         EXPECT_OK(m.List({}, &list));
         ASSERT_EQ(list.size(), 1u);
         EXPECT_EQ(list[0].size, kData.size());
         EXPECT_EQ(list[0].time, kTime);
       }},
      {"stat",
       [](Medium& m, const TempDir&) {
         DirEntry e;
         EXPECT_OK(m.Stat({"NEW.DAT"}, &e));
         EXPECT_EQ(e.size, kData.size());
         EXPECT_EQ(e.date, kDate);
       }},
      {"made again: the old data never lands after the new",
       [](Medium& m, const TempDir& dir) {
         auto f = CreateWith(m, {"NEW.DAT"}, "x");
         EXPECT_OK(f->Close());
         EXPECT_OK(SettleClosedFiles());
         EXPECT_EQ(HostBytes(dir.str() + "/NEW.DAT"), "x");
       }},
      {"another drive on the same directory",
       [](Medium&, const TempDir& dir) {
         auto other = FixedAt(dir.str());
         ASSERT_TRUE(other);
         EXPECT_EQ(ReadAll(*other, {"NEW.DAT"}), kData);
       }},
      {"another drive opening it by name before it reads its directory",
       [](Medium&, const TempDir& dir) {
         auto other = FixedAt(dir.str());
         ASSERT_TRUE(other);
         std::unique_ptr<MediumFile> f;
         EXPECT_OK(other->OpenExisting({"NEW.DAT"}, false, &f));
         ASSERT_TRUE(f);
         EXPECT_EQ(f->Size(), kData.size());
         EXPECT_OK(f->Close());
       }},
      {"another link in another directory",
       [](Medium&, const TempDir& dir) {
         std::string sub = dir.Sub("OTHER");
         ASSERT_EQ(::link((dir.str() + "/NEW.DAT").c_str(), (sub + "/LINK.DAT").c_str()), 0);
         auto other = FixedAt(sub);
         ASSERT_TRUE(other);
         DirEntry e;
         EXPECT_OK(other->Stat({"LINK.DAT"}, &e));
         EXPECT_EQ(e.size, kData.size());
         EXPECT_EQ(ReadAll(*other, {"LINK.DAT"}), kData);
       }},
      {"settling",
       [](Medium&, const TempDir& dir) {
         EXPECT_OK(SettleClosedFiles());
         ExpectWritten(dir.str() + "/NEW.DAT");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto m = Fixed(dir);
    CloseHeldBack(*m, dir);
    c.look(*m, dir);
    EXPECT_OK(SettleClosedFiles());
  }
}

// A file on a floppy directory and one written in two pieces go the same way.
TEST(DirMediumBehind, PiecesAndFloppiesAreWrittenWhole) {
  TempDir dir;
  auto m = Floppy(dir);
  HoldWriterForTests();
  auto f = CreateWith(*m, {"NEW.DAT"}, "small ");
  ASSERT_TRUE(f);
  EXPECT_EQ(Put(*f, 6, "file"), 4u);
  EXPECT_OK(f->SetTime(kDate, kTime));
  EXPECT_OK(f->Close());
  EXPECT_OK(SettleClosedFiles());
  ExpectWritten(dir.str() + "/NEW.DAT");
}

// The host refusing the data once DOS took it written is a write fault, told
// at the next wait.
TEST(DirMediumBehind, AHostFailureShowsAtTheNextWait) {
  if (!CanWriteBehind()) GTEST_SKIP() << "no writer thread on one processor";
  TempDir dir;
  auto m = Fixed(dir);
  CloseHeldBack(*m, dir);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  Status s = WaitBehind();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(Str(s), Str(Status::Hard(Critical::kWriteFault)));
  EXPECT_OK(WaitBehind());
}

}  // namespace
}  // namespace machine::dir_test
