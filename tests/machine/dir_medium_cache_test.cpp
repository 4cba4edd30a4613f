// The directory medium keeps each host directory's names and holds long
// sequential writes back; neither may show to DOS.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "machine/media/dir_file.h"
#include "machine/media/dir_medium.h"
#include "machine/media/dos_name.h"
#include "support/test_data.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;

constexpr uint32_t kChunk = 65000;  // the copy engine's transfer

std::shared_ptr<Medium> Make(const TempDir& dir, const char* format = nullptr) {
  DirMediumOptions o;
  o.hostDir = dir.str();
  o.fixed = format == nullptr;
  o.format = format ? FindFloppyFormat(format) : nullptr;
  std::string error;
  auto m = MakeDirMedium(o, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

std::vector<std::string> Names(Medium& m, const DosPath& dir = {}) {
  std::vector<DirEntry> entries;
  EXPECT_TRUE(m.List(dir, &entries).ok());
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

bool Exists(Medium& m, const DosPath& path) {
  DirEntry e;
  return m.Stat(path, &e).ok();
}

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

std::string ReadBack(Medium& m, const DosPath& path) {
  std::unique_ptr<MediumFile> f;
  if (!m.Open(path, false, &f).ok()) return "<absent>";
  std::string data(f->Size(), '\0');
  uint32_t got = 0;
  EXPECT_TRUE(
      f->Read(0, reinterpret_cast<uint8_t*>(data.data()), uint32_t(data.size()), &got).ok());
  data.resize(got);
  return data;
}

TEST(DirMediumCache, SeesHostChangesBetweenCalls) {
  TempDir dir;
  dir.Write("keep.txt", "k");
  auto m = Make(dir);
  EXPECT_FALSE(Exists(*m, {"LATER.TXT"}));
  EXPECT_FALSE(Exists(*m, {"SUB", "INNER"}));

  dir.Write("later.txt", "l");
  dir.Write("sub/inner", "i");
  EXPECT_TRUE(Exists(*m, {"LATER.TXT"}));
  EXPECT_TRUE(Exists(*m, {"SUB", "INNER"}));
  EXPECT_EQ(Names(*m), (std::vector<std::string>{"KEEP.TXT", "LATER.TXT", "SUB"}));

  // A name given to another host file now stands for the first in byte order.
  dir.Write("LATER.TXT", "upper");
  EXPECT_EQ(ReadBack(*m, {"LATER.TXT"}), "upper");

  std::filesystem::remove(dir.path() / "keep.txt");
  std::filesystem::remove_all(dir.path() / "sub");
  EXPECT_FALSE(Exists(*m, {"KEEP.TXT"}));
  EXPECT_FALSE(Exists(*m, {"SUB", "INNER"}));
  dir.Write("sub/other", "o");
  EXPECT_EQ(Names(*m, {"SUB"}), (std::vector<std::string>{"OTHER"}));
}

// Within one DOS call the medium may take the host as it found it; the next
// call sees every change made in between, at every depth.
TEST(DirMediumCache, EachDosCallLooksAgain) {
  TempDir dir;
  dir.Write("sub/keep", "k");
  auto m = Make(dir);
  m->BeginCall();
  EXPECT_FALSE(Exists(*m, {"SUB", "NEW"}));
  EXPECT_FALSE(Exists(*m, {"NEW"}));
  m->EndCall();

  dir.Write("sub/new", "n");
  dir.Write("new", "n");
  std::filesystem::remove(dir.path() / "sub/keep");
  m->BeginCall();
  EXPECT_TRUE(Exists(*m, {"SUB", "NEW"}));
  EXPECT_TRUE(Exists(*m, {"NEW"}));
  EXPECT_FALSE(Exists(*m, {"SUB", "KEEP"}));
  // A create in the same call still finds the file the host made.
  std::unique_ptr<MediumFile> f;
  EXPECT_TRUE(m->Create({"SUB", "NEW"}, 0, &f).ok());
  m->EndCall();
  EXPECT_EQ(Names(*m, {"SUB"}), (std::vector<std::string>{"NEW"}));
  EXPECT_EQ(ReadBack(*m, {"SUB", "NEW"}), "");
}

// A subdirectory the medium holds open is found again without a look at its
// parents while it stands unmoved; whatever the host does to make the name
// stand for another directory shows at the next call.
TEST(DirMediumCache, HeldSubdirectoriesFollowTheirNames) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* held;  // the host directory holding OLD.TXT
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"renamed away, another made", "SUB/DEEP",
       [](const fs::path& d) {
         fs::rename(d / "SUB", d / "GONE");
         fs::create_directories(d / "SUB/DEEP");
       }},
      {"inner one renamed away", "SUB/DEEP",
       [](const fs::path& d) {
         fs::rename(d / "SUB/DEEP", d / "GONE");
         fs::create_directories(d / "SUB/DEEP");
       }},
      {"removed and made again", "SUB/DEEP",
       [](const fs::path& d) {
         fs::remove_all(d / "SUB");
         fs::create_directories(d / "SUB/DEEP");
       }},
      {"a spelling that comes first made beside it", "sub/DEEP",
       [](const fs::path& d) { fs::create_directories(d / "SUB/DEEP"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(std::string(c.held) + "/old.txt", "o");
    auto m = Make(dir);
    m->BeginCall();
    EXPECT_TRUE(Exists(*m, {"SUB", "DEEP", "OLD.TXT"}));
    m->EndCall();
    m->BeginCall();
    EXPECT_TRUE(Exists(*m, {"SUB", "DEEP", "OLD.TXT"}));
    m->EndCall();

    c.change(dir.path());
    dir.Write("SUB/DEEP/new.txt", "n");
    m->BeginCall();
    EXPECT_TRUE(Exists(*m, {"SUB", "DEEP", "NEW.TXT"}));
    EXPECT_FALSE(Exists(*m, {"SUB", "DEEP", "OLD.TXT"}));
    m->EndCall();
  }
}

// A file of the root is opened by its name without a look at the root; what
// the open gives must be what a medium reading the root afresh gives.
TEST(DirMediumCache, RootFilesOpenAsAFreshLookFindsThem) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* host;  // the file's host name before the change
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"replaced", "F.DAT",
       [](const fs::path& d) {
         std::ofstream(d / "new.tmp") << "second";
         fs::rename(d / "new.tmp", d / "F.DAT");
       }},
      {"removed", "F.DAT", [](const fs::path& d) { fs::remove(d / "F.DAT"); }},
      {"made a directory", "F.DAT",
       [](const fs::path& d) {
         fs::remove(d / "F.DAT");
         fs::create_directory(d / "F.DAT");
       }},
      {"made a FIFO", "F.DAT",
       [](const fs::path& d) {
         fs::remove(d / "F.DAT");
         ASSERT_EQ(::mkfifo((d / "F.DAT").c_str(), 0644), 0);
       }},
      {"a spelling that comes first made beside it", "f.dat",
       [](const fs::path& d) { std::ofstream(d / "F.DAT") << "upper"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(c.host, "first");
    auto m = Make(dir);
    EXPECT_EQ(ReadBack(*m, {"F.DAT"}), "first");
    // The descriptors kept for other names push out the one kept for this.
    for (const char* other : {"o1.dat", "o2.dat"}) {
      dir.Write(other, "o");
      EXPECT_EQ(ReadBack(*m, {ToDosName(other)}), "o");
    }
    c.change(dir.path());
    auto fresh = Make(dir);
    auto opened = [](Medium& medium) {
      std::unique_ptr<MediumFile> f;
      Status s = medium.OpenExisting({"F.DAT"}, false, &f);
      if (!s.ok()) return "error " + std::to_string(int(s.error));
      std::string data(f->Size(), '\0');
      uint32_t got = 0;
      EXPECT_TRUE(
          f->Read(0, reinterpret_cast<uint8_t*>(data.data()), uint32_t(data.size()), &got).ok());
      return data.substr(0, got);
    };
    EXPECT_EQ(opened(*m), opened(*fresh));
  }
}

// A file opened again after DOS closed it is the file the name stands for now:
// one the host put in its place, changed or removed.
TEST(DirMediumCache, ReopenedFilesAreWhatTheHostHasNow) {
  TempDir dir;
  dir.Write("sub/a.dat", "first");
  dir.Write("sub/b.dat", "bbb");
  auto m = Make(dir);
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<MediumFile> f;
    ASSERT_TRUE(m->OpenExisting({"SUB", "A.DAT"}, i == 1, &f).ok());
    ASSERT_TRUE(f->Close().ok());
  }
  dir.Write("new.tmp", "second");
  std::filesystem::rename(dir.path() / "new.tmp", dir.path() / "sub/a.dat");
  EXPECT_EQ(ReadBack(*m, {"SUB", "A.DAT"}), "second");

  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(m->OpenExisting({"SUB", "B.DAT"}, true, &f).ok());
  ASSERT_TRUE(f->Close().ok());
  f.reset();
  dir.Write("sub/b.dat", "changed in place");
  EXPECT_EQ(ReadBack(*m, {"SUB", "B.DAT"}), "changed in place");
  ::chmod((dir.path() / "sub/b.dat").c_str(), 0444);
  EXPECT_EQ(m->OpenExisting({"SUB", "B.DAT"}, true, &f).error, DosError::kAccessDenied);
  std::filesystem::remove(dir.path() / "sub/b.dat");
  EXPECT_EQ(ReadBack(*m, {"SUB", "B.DAT"}), "<absent>");
}

// A fresh medium reads every directory from scratch: the one that made the
// entries must list them the same way.
TEST(DirMediumCache, OwnEntriesListAsAFreshReadDoes) {
  TempDir dir;
  dir.Write("m.dat", "");
  dir.Write("a-", "");
  dir.Write("\x82x.dat", "");
  auto m = Make(dir, "1.44M");
  std::unique_ptr<MediumFile> f;
  for (const char* name : {"Z.TXT", "A.X", "B", "A.B", "AB", "A", "\xE9.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(m->Create({name}, 0, &f).ok());
    EXPECT_TRUE(f->Close().ok());
  }
  EXPECT_TRUE(m->MakeDir({"DIR"}).ok());
  EXPECT_TRUE(m->Create({"DIR", "F"}, 0, &f).ok());
  EXPECT_TRUE(f->Close().ok());
  EXPECT_TRUE(m->Create({"M.DAT"}, 0, &f).ok());
  EXPECT_TRUE(f->Close().ok());

  auto fresh = Make(dir, "1.44M");
  EXPECT_EQ(Names(*m), Names(*fresh));
  EXPECT_EQ(Names(*m, {"DIR"}), (std::vector<std::string>{"F"}));
  EXPECT_EQ(Names(*m).front(), "A");
  // Bytes from 80h up sort after every letter.
  std::vector<std::string> names = Names(*m);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "\x82X.DAT");
  EXPECT_EQ(names.back(), "\xE9.TXT");
  DiskGeometry g1, g2;
  EXPECT_TRUE(m->Geometry(&g1).ok());
  EXPECT_TRUE(fresh->Geometry(&g2).ok());
  EXPECT_EQ(g1.freeClusters, g2.freeClusters);
}

TEST(DirMediumCache, TwoMediaOnOneDirectorySeeEachOther) {
  TempDir dir;
  auto a = Make(dir);
  auto b = Make(dir);
  EXPECT_FALSE(Exists(*b, {"NEW.TXT"}));
  std::unique_ptr<MediumFile> f;
  EXPECT_TRUE(a->Create({"NEW.TXT"}, 0, &f).ok());
  EXPECT_TRUE(a->MakeDir({"SUB"}).ok());
  EXPECT_TRUE(Exists(*b, {"NEW.TXT"}));
  EXPECT_TRUE(b->Create({"SUB", "X"}, 0, &f).ok());
  EXPECT_TRUE(Exists(*a, {"SUB", "X"}));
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
  EXPECT_TRUE(SettleClosedFiles().ok());
  EXPECT_EQ(dir.Read("G.DAT"), expect + tail);
}

// A handle closed while it holds data waits for the next open of its name,
// which goes on with its run; every look at the file meanwhile, from this
// medium or another, sees it as closed: its data and the time set for it.
TEST(DirMediumCache, ClosedHeldFilesShowAsClosed) {
  TempDir dir;
  auto m = Make(dir);
  auto other = Make(dir);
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

// Blocks reserved ahead of a run go back once the file is written out.
TEST(DirMediumCache, WrittenFilesKeepNoReservedBlocks) {
  TempDir dir;
  auto m = Make(dir);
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
  EXPECT_LT(uint64_t(st.st_blocks) * 512, data.size() + 64 * 1024);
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
  EXPECT_TRUE(SettleClosedFiles().ok());
  EXPECT_EQ(dir.Read("BIG.DAT"), data.substr(0, capacity));
}

}  // namespace
}  // namespace machine
