// Small files DOS closes are written out by the writer thread: every look at
// one through the machine, and settling (as a wait for a key does), finds it
// as DOS wrote it, and a failure of the host shows at the next such wait.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "machine/media/dir_file.h"
#include "machine/media/host_dir.h"
#include "machine/media/media_run.h"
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

// Another drive of the same run on a host directory.
std::shared_ptr<Medium> FixedAt(const std::string& hostDir, std::shared_ptr<MediaRun> run) {
  DirMediumOptions o;
  o.hostDir = hostDir;
  o.fixed = true;
  o.run = std::move(run);
  std::string error;
  return MakeDirMedium(o, &error);
}

// NEW.DAT made through m, written, dated and closed while the writer waits.
void CloseHeldBack(MediaRun& run, Medium& m, const TempDir& dir) {
  run.pending.HoldWriterForTests();
  auto f = CreateWith(m, {"NEW.DAT"}, kData);
  ASSERT_TRUE(f);
  EXPECT_OK(f->SetTime(kDate, kTime));
  EXPECT_OK(f->Close());
  if (run.pending.WriterRunning()) {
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
    std::function<void(Medium&, const TempDir&, const std::shared_ptr<MediaRun>&)> look;
  } cases[] = {
      {"open and its time",
       [](Medium& m, const TempDir&, const std::shared_ptr<MediaRun>&) {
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
       [](Medium& m, const TempDir&, const std::shared_ptr<MediaRun>&) {
         std::vector<DirEntry> list;
         EXPECT_OK(m.List({}, &list));
         ASSERT_EQ(list.size(), 1u);
         EXPECT_EQ(list[0].size, kData.size());
         EXPECT_EQ(list[0].time, kTime);
       }},
      {"stat",
       [](Medium& m, const TempDir&, const std::shared_ptr<MediaRun>&) {
         DirEntry e;
         EXPECT_OK(m.Stat({"NEW.DAT"}, &e));
         EXPECT_EQ(e.size, kData.size());
         EXPECT_EQ(e.date, kDate);
       }},
      {"made again: the old data never lands after the new",
       [](Medium& m, const TempDir& dir, const std::shared_ptr<MediaRun>& run) {
         auto f = CreateWith(m, {"NEW.DAT"}, "x");
         EXPECT_OK(f->Close());
         EXPECT_OK(run->pending.Settle());
         EXPECT_EQ(HostBytes(dir.str() + "/NEW.DAT"), "x");
       }},
      {"another drive on the same directory",
       [](Medium&, const TempDir& dir, const std::shared_ptr<MediaRun>& run) {
         auto other = FixedAt(dir.str(), run);
         ASSERT_TRUE(other);
         EXPECT_EQ(ReadAll(*other, {"NEW.DAT"}), kData);
       }},
      {"another drive opening it by name before it reads its directory",
       [](Medium&, const TempDir& dir, const std::shared_ptr<MediaRun>& run) {
         auto other = FixedAt(dir.str(), run);
         ASSERT_TRUE(other);
         std::unique_ptr<MediumFile> f;
         EXPECT_OK(other->OpenExisting({"NEW.DAT"}, false, &f));
         ASSERT_TRUE(f);
         EXPECT_EQ(f->Size(), kData.size());
         EXPECT_OK(f->Close());
       }},
      {"another link in another directory",
       [](Medium&, const TempDir& dir, const std::shared_ptr<MediaRun>& run) {
         std::string sub = dir.Sub("OTHER");
         ASSERT_EQ(::link((dir.str() + "/NEW.DAT").c_str(), (sub + "/LINK.DAT").c_str()), 0);
         auto other = FixedAt(sub, run);
         ASSERT_TRUE(other);
         DirEntry e;
         EXPECT_OK(other->Stat({"LINK.DAT"}, &e));
         EXPECT_EQ(e.size, kData.size());
         EXPECT_EQ(ReadAll(*other, {"LINK.DAT"}), kData);
       }},
      {"settling",
       [](Medium&, const TempDir& dir, const std::shared_ptr<MediaRun>& run) {
         EXPECT_OK(run->pending.Settle());
         ExpectWritten(dir.str() + "/NEW.DAT");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto run = std::make_shared<MediaRun>();
    auto m = Fixed(dir, run);
    CloseHeldBack(*run, *m, dir);
    c.look(*m, dir, run);
    EXPECT_OK(run->pending.Settle());
  }
}

// A file on a floppy directory and one written in two pieces go the same way.
TEST(DirMediumBehind, PiecesAndFloppiesAreWrittenWhole) {
  TempDir dir;
  auto run = std::make_shared<MediaRun>();
  auto m = Floppy(dir, "1.44M", {}, false, run);
  run->pending.HoldWriterForTests();
  auto f = CreateWith(*m, {"NEW.DAT"}, "small ");
  ASSERT_TRUE(f);
  EXPECT_EQ(Put(*f, 6, "file"), 4u);
  EXPECT_OK(f->SetTime(kDate, kTime));
  EXPECT_OK(f->Close());
  EXPECT_OK(run->pending.Settle());
  ExpectWritten(dir.str() + "/NEW.DAT");
}

// The host refusing the data once DOS took it written is a write fault, put
// to DOS at the next call on the medium; the bytes stay until a try writes
// them, and the file is named as unwritten until then.
TEST(DirMediumBehind, AHostFailureKeepsTheFileUntilATrySucceeds) {
  TempDir dir;
  auto run = std::make_shared<MediaRun>();
  auto m = Fixed(dir, run);
  m->SetLogIndex(3);
  CloseHeldBack(*run, *m, dir);
  if (!run->pending.WriterRunning()) GTEST_SKIP() << "no writer thread on one processor";
  run->faults.FailNth(run->faults.Seen() + 1, EIO);
  EXPECT_EQ(Str(run->pending.Settle()), Str(Status::Hard(Critical::kWriteFault)));
  EXPECT_EQ(HostBytes(dir.str() + "/NEW.DAT"), "");
  std::vector<UnwrittenFile> unwritten = run->pending.Unwritten();
  ASSERT_EQ(unwritten.size(), 1u);
  EXPECT_EQ(unwritten[0].medium, 3);
  EXPECT_EQ(unwritten[0].dosPath, (DosPath{"NEW.DAT"}));
  EXPECT_NE(unwritten[0].reason.find(std::strerror(EIO)), std::string::npos);
  // The next call on the medium writes it again, and it now succeeds.
  EXPECT_OK(m->BeginCall());
  m->EndCall();
  ExpectWritten(dir.str() + "/NEW.DAT");
  EXPECT_TRUE(run->pending.Unwritten().empty());
  ASSERT_EQ(run->pending.Faults().size(), 1u);
  EXPECT_EQ(run->pending.Faults()[0].err, EIO);
}

// The writer takes every file waiting at once: one failing among them leaves
// the others written, and only it waits for another try. The buffers of one
// run of files carry the next, each file with its own bytes.
TEST(DirMediumBehind, OneFailingAmongManyLeavesTheOthersWritten) {
  constexpr int kFiles = 12;
  constexpr int kFailing = 5;
  TempDir dir;
  auto run = std::make_shared<MediaRun>();
  auto m = Fixed(dir, run);
  auto name = [](int round, int i) {
    return "F" + std::to_string(round) + std::to_string(i) + ".DAT";
  };
  // The second run's files grow where the first's shrink.
  auto contents = [](int round, int i) {
    int k = round == 0 ? i : kFiles - 1 - i;
    return std::string(size_t(100 + 900 * k), char('a' + k + round));
  };
  auto closeRun = [&](int round) {
    run->pending.HoldWriterForTests();
    for (int i = 0; i < kFiles; ++i) {
      auto f = CreateWith(*m, {name(round, i)}, contents(round, i));
      ASSERT_TRUE(f);
      EXPECT_OK(f->SetTime(kDate, kTime));
      EXPECT_OK(f->Close());
    }
  };
  auto expectRun = [&](int round, int failing) {
    for (int i = 0; i < kFiles; ++i)
      EXPECT_EQ(HostBytes(dir.str() + "/" + name(round, i)), i == failing ? "" : contents(round, i))
          << name(round, i);
  };
  closeRun(0);
  if (!run->pending.WriterRunning()) GTEST_SKIP() << "no writer thread on one processor";
  // Each file is a write and a time set, in the order DOS closed them.
  run->faults.FailNth(run->faults.Seen() + 2 * kFailing + 1, EIO);
  EXPECT_EQ(Str(run->pending.Settle()), Str(Status::Hard(Critical::kWriteFault)));
  expectRun(0, kFailing);
  std::vector<UnwrittenFile> unwritten = run->pending.Unwritten();
  ASSERT_EQ(unwritten.size(), 1u);
  EXPECT_EQ(unwritten[0].dosPath, (DosPath{name(0, kFailing)}));
  EXPECT_OK(m->BeginCall());
  m->EndCall();
  expectRun(0, -1);
  closeRun(1);
  EXPECT_OK(run->pending.Settle());
  expectRun(1, -1);
  EXPECT_TRUE(run->pending.Unwritten().empty());
}

}  // namespace
}  // namespace machine::dir_test
