// The directory medium holds long sequential writes back; no use of the file
// may tell them from written ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "machine/media/dir_file.h"
#include "machine/media/dir_medium.h"
#include "support/test_data.h"
#include "support/test_machine.h"
#include "tests/machine/dir_medium_cache_fixture.h"

namespace machine {
namespace {

using cache_test::Make;
using cache_test::ReadBack;
using testing_support::TempDir;

constexpr uint32_t kChunk = 65000;  // the copy engine's transfer

using testing_support::Pattern;

// Writes data in kChunk pieces from pos; the bytes each write stored.
std::vector<uint32_t> PutChunks(MediumFile& f, uint32_t pos, const std::string& data) {
  std::vector<uint32_t> puts;
  for (size_t at = 0; at < data.size(); at += kChunk) {
    uint32_t n = uint32_t(std::min<size_t>(kChunk, data.size() - at));
    uint32_t put = 0;
    EXPECT_TRUE(
        f.Write(pos + uint32_t(at), reinterpret_cast<const uint8_t*>(data.data()) + at, n, &put)
            .ok());
    puts.push_back(put);
  }
  return puts;
}

// Long runs of writes are held back; every other use of the file through the
// medium must see them as written.
TEST(DirMediumCache, HeldWritesShowAsWritten) {
  TempDir dir;
  auto m = Make(dir);
  const std::string data = Pattern(9 * kChunk + 123, 1);
  std::unique_ptr<MediumFile> w;
  ASSERT_TRUE(m->Create({"BIG.DAT"}, 0, &w).ok());
  for (uint32_t put : PutChunks(*w, 0, data)) EXPECT_GT(put, 0u);
  EXPECT_EQ(w->Size(), data.size());
  DirEntry e;
  EXPECT_TRUE(m->Stat({"BIG.DAT"}, &e).ok());
  EXPECT_EQ(e.size, data.size());
  EXPECT_EQ(ReadBack(*m, {"BIG.DAT"}), data);

  // The writing handle reads its own data back, and a second writer's bytes
  // land over the held ones.
  std::string more = Pattern(3 * kChunk, 2);
  PutChunks(*w, uint32_t(data.size()), more);
  std::string mid(10, '\0');
  uint32_t got = 0;
  EXPECT_TRUE(
      w->Read(uint32_t(data.size()) + 5, reinterpret_cast<uint8_t*>(mid.data()), 10, &got).ok());
  EXPECT_EQ(mid, more.substr(5, 10));
  PutChunks(*w, uint32_t(data.size() + more.size()), more);
  std::unique_ptr<MediumFile> w2;
  ASSERT_TRUE(m->Open({"BIG.DAT"}, true, &w2).ok());
  uint32_t put = 0;
  EXPECT_TRUE(w2->Write(100, reinterpret_cast<const uint8_t*>("XYZ"), 3, &put).ok());
  std::string expect = data + more + more;
  expect.replace(100, 3, "XYZ");
  EXPECT_EQ(ReadBack(*m, {"BIG.DAT"}), expect);
  EXPECT_TRUE(w2->Close().ok());

  // A truncation through a write of no bytes, then the run goes on.
  PutChunks(*w, uint32_t(expect.size()), more);
  EXPECT_TRUE(w->Write(kChunk, nullptr, 0, &put).ok());
  PutChunks(*w, kChunk, more);
  EXPECT_TRUE(w->Close().ok());
  expect = expect.substr(0, kChunk) + more;
  EXPECT_EQ(ReadBack(*m, {"BIG.DAT"}), expect);
  EXPECT_EQ(dir.Read("BIG.DAT"), expect);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "BIG.DAT"), expect.size());
}

TEST(DirMediumCache, CreateOverAHeldFileTruncatesIt) {
  TempDir dir;
  auto m = Make(dir);
  std::unique_ptr<MediumFile> w, again;
  ASSERT_TRUE(m->Create({"F.DAT"}, 0, &w).ok());
  PutChunks(*w, 0, Pattern(4 * kChunk, 3));
  ASSERT_TRUE(m->Create({"F.DAT"}, 0, &again).ok());
  EXPECT_EQ(w->Size(), 0u);
  EXPECT_TRUE(again->Close().ok());
  EXPECT_TRUE(w->Close().ok());
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "F.DAT"), 0u);

  // Data written after the truncation is kept, at its own position.
  ASSERT_TRUE(m->Create({"G.DAT"}, 0, &w).ok());
  PutChunks(*w, 0, Pattern(4 * kChunk, 4));
  ASSERT_TRUE(m->Create({"G.DAT"}, 0, &again).ok());
  std::string tail = Pattern(2 * kChunk, 5);
  PutChunks(*w, 4 * kChunk, tail);
  EXPECT_TRUE(w->Close().ok());
  EXPECT_TRUE(again->Close().ok());
  std::string expect(4 * kChunk, '\0');
  EXPECT_TRUE(m->Settle().ok());
  EXPECT_EQ(dir.Read("G.DAT"), expect + tail);
}

// A handle closed while it holds data waits for the next open of its name,
// which goes on with its run; every look at the file meanwhile, from this
// medium or another, sees it as closed: its data and the time set for it.
TEST(DirMediumCache, ClosedHeldFilesShowAsClosed) {
  TempDir dir;
  // Two drives of one run on the same directory.
  auto run = std::make_shared<MediaRun>();
  auto m = Make(dir, nullptr, run);
  auto other = Make(dir, nullptr, run);
  const uint16_t kDate = (15 << 9) | (6 << 5) | 1, kTime = 12 << 11;
  const std::string data = Pattern(3 * kChunk, 7), more = Pattern(2 * kChunk, 8);
  std::unique_ptr<MediumFile> w;
  ASSERT_TRUE(m->Create({"A.DAT"}, 0, &w).ok());
  PutChunks(*w, 0, data);
  ASSERT_TRUE(w->SetTime(kDate, kTime).ok());
  ASSERT_TRUE(w->Close().ok());

  // Opened again, it keeps that time until it is written.
  ASSERT_TRUE(m->Open({"A.DAT"}, true, &w).ok());
  uint16_t date = 0, time = 0;
  EXPECT_TRUE(w->GetTime(&date, &time).ok());
  EXPECT_EQ(date, kDate);
  EXPECT_EQ(time, kTime);
  EXPECT_EQ(w->Size(), data.size());
  ASSERT_TRUE(w->Close().ok());
  DirEntry e;
  ASSERT_TRUE(m->Stat({"A.DAT"}, &e).ok());
  EXPECT_EQ(e.size, data.size());
  EXPECT_EQ(e.date, kDate);
  EXPECT_EQ(e.time, kTime);
  EXPECT_EQ(dir.Read("A.DAT"), data);

  // Written after the reopen, it takes the time of the writes.
  ASSERT_TRUE(m->Open({"A.DAT"}, true, &w).ok());
  PutChunks(*w, uint32_t(data.size()), more);
  ASSERT_TRUE(w->Close().ok());
  EXPECT_EQ(ReadBack(*other, {"A.DAT"}), data + more);
  ASSERT_TRUE(other->Stat({"A.DAT"}, &e).ok());
  EXPECT_NE(e.date, kDate);

  // Taking the disk out leaves nothing held back.
  ASSERT_TRUE(m->Open({"A.DAT"}, true, &w).ok());
  PutChunks(*w, uint32_t(data.size() + more.size()), data);
  ASSERT_TRUE(w->SetTime(kDate, kTime).ok());
  ASSERT_TRUE(w->Close().ok());
  w.reset();
  m.reset();
  EXPECT_EQ(dir.Read("A.DAT"), data + more + data);
  ASSERT_TRUE(other->Stat({"A.DAT"}, &e).ok());
  EXPECT_EQ(e.date, kDate);
}

// Blocks reserved ahead of a run go back once the file is written out, also
// when the file read just before, whose size the run expects, is smaller or
// larger than the one written.
TEST(DirMediumCache, WrittenFilesKeepNoReservedBlocks) {
  struct Case {
    const char* name;
    size_t readBytes;  // the file read before the copy; 0: none
  } cases[] = {
      {"nothing read before", 0},
      {"a file of the same size read before", 48 * kChunk + 7},
      {"a larger file read before", 200 * kChunk},
      {"a smaller file read before", 20 * kChunk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto m = Make(dir);
    if (c.readBytes > 0) {
      dir.Write("SRC.DAT", Pattern(c.readBytes, 3));
      EXPECT_EQ(ReadBack(*m, {"SRC.DAT"}).size(), c.readBytes);
    }
    const std::string data = Pattern(48 * kChunk + 7, 9);
    std::unique_ptr<MediumFile> w;
    ASSERT_TRUE(m->Create({"R.DAT"}, 0, &w).ok());
    uint32_t pos = 0;
    for (int refill = 0; refill < 4; ++refill) {
      if (refill > 0) {
        ASSERT_TRUE(m->Open({"R.DAT"}, true, &w).ok());
      }
      std::string piece = data.substr(pos, data.size() / 4 + (refill == 3 ? data.size() % 4 : 0));
      PutChunks(*w, pos, piece);
      pos += uint32_t(piece.size());
      ASSERT_TRUE(w->Close().ok());
    }
    EXPECT_EQ(ReadBack(*m, {"R.DAT"}), data);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "R.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, off_t(data.size()));
    EXPECT_LT(uint64_t(st.st_blocks) * 512, data.size() + 64 * 1024);
  }
}

// A floppy full part-way through a run reports it at the write that fills it.
TEST(DirMediumCache, FullFloppyShortensTheWriteThatFillsIt) {
  TempDir dir;
  auto m = Make(dir, "160K");
  std::unique_ptr<MediumFile> w;
  ASSERT_TRUE(m->Create({"BIG.DAT"}, 0, &w).ok());
  const uint32_t capacity = 313 * 512;
  const std::string data = Pattern(4 * kChunk, 6);
  EXPECT_EQ(PutChunks(*w, 0, data),
            (std::vector<uint32_t>{kChunk, kChunk, capacity - 2 * kChunk, 0}));
  EXPECT_TRUE(w->Close().ok());
  EXPECT_TRUE(m->Settle().ok());
  EXPECT_EQ(dir.Read("BIG.DAT"), data.substr(0, capacity));
}

}  // namespace
}  // namespace machine
