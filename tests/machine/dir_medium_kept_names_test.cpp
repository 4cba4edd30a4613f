// The directory medium keeps each host directory's names; whatever the host
// changes between DOS calls must show at the next one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "machine/media/dir_medium.h"
#include "machine/media/dos_name.h"
#include "support/test_machine.h"
#include "tests/machine/dir_medium_cache_fixture.h"

namespace machine {
namespace {

using cache_test::Make;
using cache_test::ReadBack;
using testing_support::TempDir;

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
  EXPECT_TRUE(m->BeginCall().ok());
  EXPECT_FALSE(Exists(*m, {"SUB", "NEW"}));
  EXPECT_FALSE(Exists(*m, {"NEW"}));
  m->EndCall();

  dir.Write("sub/new", "n");
  dir.Write("new", "n");
  std::filesystem::remove(dir.path() / "sub/keep");
  EXPECT_TRUE(m->BeginCall().ok());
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
    EXPECT_TRUE(m->BeginCall().ok());
    EXPECT_TRUE(Exists(*m, {"SUB", "DEEP", "OLD.TXT"}));
    m->EndCall();
    EXPECT_TRUE(m->BeginCall().ok());
    EXPECT_TRUE(Exists(*m, {"SUB", "DEEP", "OLD.TXT"}));
    m->EndCall();

    c.change(dir.path());
    dir.Write("SUB/DEEP/new.txt", "n");
    EXPECT_TRUE(m->BeginCall().ok());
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

}  // namespace
}  // namespace machine
