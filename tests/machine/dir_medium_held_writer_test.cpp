// Long runs of held writes go to the host on the run's writer thread. A piece
// it fails to write is a write fault of a later call on the same file, which
// the call made again (as Retry makes it) gets past, the file whole; another
// file's run takes the writer from a closed one waiting to be taken up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "machine/media/media_run.h"
#include "support/test_data.h"
#include "tests/machine/dir_medium_fixture.h"

namespace machine::dir_test {
namespace {

constexpr uint32_t kChunk = 65000;  // the copy engine's transfer
// Enough pieces to pass through every buffer of the writer more than once.
constexpr size_t kLongRun = 9 * 1024 * 1024 + 4321;

// Reads a little of a large file, as a copy reads its source: a run of
// writes that follows may well be as long, and the writer takes it at once.
void ReadLargeSource(const TempDir& dir, Medium& m) {
  dir.Write("SOURCE.DAT", "");
  ASSERT_EQ(::truncate((dir.str() + "/SOURCE.DAT").c_str(), 64 << 20), 0);
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(m.Open({"SOURCE.DAT"}, false, &f).ok());
  uint8_t byte = 0;
  uint32_t got = 0;
  EXPECT_OK(f->Read(0, &byte, 1, &got));
  EXPECT_OK(f->Close());
}

// Makes call, and once more when it fails with EIO, counting the failure.
void Retrying(const std::function<Status()>& call, int* failures) {
  Status s = call();
  if (s.hard() && s.hostErrno == EIO) {
    ++*failures;
    s = call();
  }
  EXPECT_OK(s);
}

// Writes data from pos in kChunk pieces and closes, each call made again once
// when it fails; the calls that failed.
int WriteRetrying(MediumFile& f, uint32_t pos, const std::string& data) {
  int failures = 0;
  auto once = [&](const std::function<Status()>& call) { Retrying(call, &failures); };
  for (size_t at = 0; at < data.size(); at += kChunk) {
    uint32_t n = uint32_t(std::min<size_t>(kChunk, data.size() - at));
    once([&] {
      uint32_t put = 0;
      Status s =
          f.Write(pos + uint32_t(at), reinterpret_cast<const uint8_t*>(data.data()) + at, n, &put);
      if (s.ok()) {
        EXPECT_EQ(put, n);
      }
      return s;
    });
  }
  once([&] { return f.Close(); });
  return failures;
}

TEST(DirMediumHeldWriter, AFailedPieceFailsALaterCallOnceAndTheFileEndsWhole) {
  const std::string data = testing_support::Pattern(kLongRun, "long");
  // Every host change of the run fails in turn: the pieces the writer thread
  // writes, those written here, the time set at the close.
  TempDir clean;
  auto cleanRun = std::make_shared<MediaRun>();
  uint64_t changes = 0;
  {
    auto m = Fixed(clean, cleanRun);
    ReadLargeSource(clean, *m);
    std::unique_ptr<MediumFile> f;
    ASSERT_TRUE(m->Create({"BIG.DAT"}, 0, &f).ok());
    uint64_t before = cleanRun->faults.Seen();
    EXPECT_EQ(WriteRetrying(*f, 0, data), 0);
    EXPECT_OK(m->Settle());
    changes = cleanRun->faults.Seen() - before;
  }
  ASSERT_GT(changes, 30u);
  for (uint64_t n = 1; n <= changes; ++n) {
    SCOPED_TRACE("host change " + std::to_string(n));
    TempDir dir;
    auto run = std::make_shared<MediaRun>();
    auto m = Fixed(dir, run);
    ReadLargeSource(dir, *m);
    std::unique_ptr<MediumFile> f;
    ASSERT_TRUE(m->Create({"BIG.DAT"}, 0, &f).ok());
    run->faults.FailNth(run->faults.Seen() + n, EIO);
    // The closed file waits with its last pieces, which settling it writes.
    int failures = WriteRetrying(*f, 0, data);
    Retrying([&] { return m->Settle(); }, &failures);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(dir.Read("BIG.DAT") == data);
    if (HasFailure()) break;
  }
}

// The copy engine closes its destination at every refill; the next file's run
// starts while the last one waits, closed, with pieces of its own.
TEST(DirMediumHeldWriter, ALongRunOfAnotherFileTakesTheWriterFromAClosedOne) {
  TempDir dir;
  auto run = std::make_shared<MediaRun>();
  auto m = Fixed(dir, run);
  ReadLargeSource(dir, *m);
  const std::string a = testing_support::Pattern(3 * 1024 * 1024 + 77, "a");
  const std::string b = testing_support::Pattern(5 * 1024 * 1024 + 5, "b");
  std::unique_ptr<MediumFile> fa, fb;
  ASSERT_TRUE(m->Create({"A.DAT"}, 0, &fa).ok());
  EXPECT_EQ(WriteRetrying(*fa, 0, a.substr(0, a.size() / 2)), 0);
  ASSERT_TRUE(m->Create({"B.DAT"}, 0, &fb).ok());
  EXPECT_EQ(WriteRetrying(*fb, 0, b.substr(0, b.size() / 2)), 0);
  // Each goes on with its run where it stopped, taking the writer back in turn.
  ASSERT_TRUE(m->Open({"A.DAT"}, true, &fa).ok());
  EXPECT_EQ(WriteRetrying(*fa, uint32_t(a.size() / 2), a.substr(a.size() / 2)), 0);
  ASSERT_TRUE(m->Open({"B.DAT"}, true, &fb).ok());
  EXPECT_EQ(WriteRetrying(*fb, uint32_t(b.size() / 2), b.substr(b.size() / 2)), 0);
  EXPECT_TRUE(ReadAll(*m, {"A.DAT"}) == a);
  EXPECT_TRUE(ReadAll(*m, {"B.DAT"}) == b);
  EXPECT_OK(m->Settle());
  EXPECT_TRUE(dir.Read("A.DAT") == a);
  EXPECT_TRUE(dir.Read("B.DAT") == b);
}

// A file whose handle DOS never closed still gets what the writer had of it.
TEST(DirMediumHeldWriter, AHandleLeftOpenAtTheEndLeavesItsFileWhole) {
  TempDir dir;
  const std::string data = testing_support::Pattern(4 * 1024 * 1024 + 9, "open");
  {
    auto m = Fixed(dir);
    ReadLargeSource(dir, *m);
    std::unique_ptr<MediumFile> f;
    ASSERT_TRUE(m->Create({"OPEN.DAT"}, 0, &f).ok());
    for (size_t at = 0; at < data.size(); at += kChunk) {
      uint32_t n = uint32_t(std::min<size_t>(kChunk, data.size() - at)), put = 0;
      ASSERT_TRUE(
          (f->Write(uint32_t(at), reinterpret_cast<const uint8_t*>(data.data()) + at, n, &put))
              .ok());
    }
  }
  EXPECT_TRUE(dir.Read("OPEN.DAT") == data);
}

}  // namespace
}  // namespace machine::dir_test
