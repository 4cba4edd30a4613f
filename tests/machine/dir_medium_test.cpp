/*
 * Builds real host directories in temporary folders, lays a floppy medium over them and compares
 * what DOS sees with what the host holds. Most tests prepare the host first, make the medium, then
 * act through it and read the result back from both sides. Paths go to the medium as lists of
 * components, and the empty list is the root. Refusals are checked by their exact DOS error, since
 * a program can tell a missing file from a missing path.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "dir_medium_fixture.h"
#include "machine/media/host_dir.h"

namespace machine {
namespace {

using namespace dir_test;

// Host names that fit 8.3 are shown in upper case, and a lookup ignores case. Where two host names
// fold to one DOS name, the one first in byte order is used: "A.TXT" comes before "a.txt" because
// 'A' is 41h and 'a' is 61h.
TEST(DirMedium, ShowsValidNamesUpperCaseSortedFirstHostNameWins) {
  TempDir dir;
  dir.Write("b.txt", "bb");
  dir.Write("A.TXT", "upper");
  dir.Write("a.txt", "lower");
  dir.Write("A.Z", "");
  dir.Write("a-b", "");
  dir.Write("Readme", "r");
  dir.Write("sub/inner.dat", "in");
  // Each of these breaks 8.3 in its own way: a base of eleven characters, two dots, nothing but
  // dots, a blank, and an extension of four.
  for (const char* hidden : {"toolongname.txt", "x.y.z", "...", "with space", "a.text"})
    dir.Write(hidden, "h");
  // A FIFO has a valid DOS name but is neither file nor directory, so it must be missing from the
  // listing and from Stat alike.
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE").c_str(), 0644), 0);
  auto m = Floppy(dir);

  // The order goes by base name, then extension. Compared as plain strings, "A-B" would come
  // first, since '-' is 2Dh and '.' is 2Eh; here the base "A" ends before "A-B" does, so both A
  // files precede it.
  EXPECT_EQ(Names(*m, {}),
            (std::vector<std::string>{"A.TXT", "A.Z", "A-B", "B.TXT", "README", "SUB"}));
  EXPECT_EQ(Names(*m, {"SUB"}), (std::vector<std::string>{"INNER.DAT"}));
  EXPECT_EQ(ReadAll(*m, {"A.TXT"}), "upper");
  EXPECT_EQ(ReadAll(*m, {"b.TxT"}), "bb");
  EXPECT_EQ(ReadAll(*m, {"sub", "Inner.Dat"}), "in");

  DirEntry e;
  EXPECT_OK(m->Stat({"README"}, &e));
  EXPECT_EQ(e.name, "README");
  EXPECT_EQ(e.attr, 0);
  EXPECT_EQ(e.size, 1u);
  EXPECT_OK(m->Stat({"SUB"}, &e));
  EXPECT_EQ(e.attr, kAttrDirectory);
  EXPECT_OK(m->Stat({}, &e));
  EXPECT_EQ(e.attr, kAttrDirectory);
  EXPECT_DOS_ERROR(m->Stat({"PIPE"}, &e), kFileNotFound);
}

// Symbolic links are left out of listings and never followed, wherever they point, so no request
// can reach the other directory. Their names still count as taken when something is to be created.
TEST(DirMedium, NeverLeavesItsDirectory) {
  TempDir outside;
  outside.Write("secret.txt", "secret");
  outside.Sub("room");
  TempDir dir;
  dir.Write("file.txt", "x");
  dir.Write("inside.txt", "in");
  ASSERT_EQ(::symlink((outside.path() / "secret.txt").c_str(), (dir.path() / "LINK.TXT").c_str()),
            0);
  ASSERT_EQ(::symlink((outside.path() / "room").c_str(), (dir.path() / "LINKDIR").c_str()), 0);
  // This link stays within the directory and is hidden all the same: the rule is about links, not
  // about where their targets lie.
  ASSERT_EQ(::symlink("inside.txt", (dir.path() / "SAME.TXT").c_str()), 0);
  auto m = Floppy(dir);

  EXPECT_EQ(Names(*m, {}), (std::vector<std::string>{"FILE.TXT", "INSIDE.TXT"}));
  std::unique_ptr<MediumFile> f;
  DirEntry e;
  std::vector<DirEntry> list;
  EXPECT_DOS_ERROR(m->Open({"LINK.TXT"}, false, &f), kFileNotFound);
  EXPECT_DOS_ERROR(m->Open({"SAME.TXT"}, false, &f), kFileNotFound);
  EXPECT_DOS_ERROR(m->List({"LINKDIR"}, &list), kPathNotFound);
  // Access denied, not file not found: the host name is occupied by the link, and creating must
  // neither replace it nor write through it. MakeDir on LINKDIR below fails for the same reason.
  EXPECT_DOS_ERROR(m->Create({"LINK.TXT"}, 0, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"LINKDIR", "NEW"}, 0, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->MakeDir({"LINKDIR"}), kAccessDenied);
  EXPECT_EQ(outside.Read("secret.txt"), "secret");
  EXPECT_TRUE(std::filesystem::is_empty(outside.path() / "room"));

  // The kernel resolves "." and ".."; should one come down it is no name.
  EXPECT_DOS_ERROR(m->Stat({".."}, &e), kFileNotFound);
  EXPECT_DOS_ERROR(m->List({".."}, &list), kPathNotFound);
  EXPECT_DOS_ERROR(m->Open({"..", "FILE.TXT"}, false, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->Create({"..."}, 0, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->MakeDir({".."}), kPathNotFound);
  // A slash inside one component would make the host see two, so it is refused as a bad name.
  EXPECT_DOS_ERROR(m->Create({"A/B"}, 0, &f), kPathNotFound);
}

TEST(DirMedium, CreateWriteReadAppendTruncate) {
  TempDir dir;
  dir.Write("old.txt", "old contents");
  auto m = Floppy(dir);

  auto f = CreateWith(*m, {"new.txt"}, "hello");
  EXPECT_EQ(f->Size(), 5u);
  EXPECT_OK(f->Close());
  EXPECT_EQ(dir.Read("NEW.TXT"), "hello");

  EXPECT_OK(m->Open({"NEW.TXT"}, true, &f));
  // Writing at the current size appends: 5 bytes of "hello" and 6 of " world" make the 11 that the
  // reader and the listing must show while this handle is still open.
  EXPECT_EQ(Put(*f, f->Size(), " world"), 6u);
  // A second handle sees the size the first one makes.
  std::unique_ptr<MediumFile> reader;
  EXPECT_OK(m->Open({"NEW.TXT"}, false, &reader));
  EXPECT_EQ(reader->Size(), 11u);
  uint32_t put = 0;
  EXPECT_DOS_ERROR(reader->Write(0, reinterpret_cast<const uint8_t*>("x"), 1, &put), kAccessDenied);
  std::vector<DirEntry> list;
  EXPECT_OK(m->List({}, &list));
  EXPECT_EQ(list[0].name, "NEW.TXT");
  EXPECT_EQ(list[0].size, 11u);
  EXPECT_EQ(Put(*f, 0, "J"), 1u);
  EXPECT_EQ(reader->Size(), 11u);
  EXPECT_EQ(ReadAll(*m, {"NEW.TXT"}), "Jello world");

  // A write of no bytes sets the size, down or up.
  EXPECT_EQ(Put(*f, 2, ""), 0u);
  EXPECT_EQ(reader->Size(), 2u);
  EXPECT_EQ(Put(*f, 4, ""), 0u);
  // The size went from 11 to 2 and then to 4, so the cut bytes must come back as zeros, not as the
  // old "ll". The explicit length 4 keeps the literal from ending at its first NUL.
  EXPECT_EQ(dir.Read("NEW.TXT"), std::string("Je\0\0", 4));
  EXPECT_OK(f->Close());
  EXPECT_OK(reader->Close());

  // Creating an existing file truncates it under its own host name.
  f = CreateWith(*m, {"OLD.TXT"}, "n");
  EXPECT_OK(f->Close());
  EXPECT_EQ(dir.Read("old.txt"), "n");
  // A second entry "OLD.TXT" here would mean that creating had made a new file beside the old one.
  EXPECT_EQ(HostNames(dir), (std::vector<std::string>{"NEW.TXT", "old.txt"}));
}

// Times set through DOS reach the host and come back, each file its own, in
// whatever order the files and their times come.
TEST(DirMedium, EachFileKeepsItsOwnTime) {
  TempDir dir;
  auto m = Floppy(dir);
  // Dates pack the years since 1980, month and day, times the hour, minute and seconds halved. A
  // is 1992-03-04 10:20:30; C repeats it exactly, D is two seconds later, the smallest step there
  // is, and E is midnight on 1981-01-01, whose time word is 0.
  struct Case {
    const char* name;
    uint16_t date, time;
  } cases[] = {
      {"A", (12 << 9) | (3 << 5) | 4, (10 << 11) | (20 << 5) | 15},
      {"B", (30 << 9) | (11 << 5) | 28, (23 << 11) | (59 << 5) | 29},
      {"C", (12 << 9) | (3 << 5) | 4, (10 << 11) | (20 << 5) | 15},
      {"D", (12 << 9) | (3 << 5) | 4, (10 << 11) | (20 << 5) | 16},
      {"E", (1 << 9) | (1 << 5) | 1, 0},
  };
  for (const Case& c : cases) {
    auto f = CreateWith(*m, {c.name}, c.name);
    // The time is set after the data is written and before the close, so neither may replace it
    // with the current time.
    EXPECT_OK(f->SetTime(c.date, c.time));
    EXPECT_OK(f->Close());
  }
  std::vector<DirEntry> list;
  EXPECT_OK(m->List({}, &list));
  ASSERT_EQ(list.size(), std::size(cases));
  // The same index serves both arrays only because the case names are already in listing order.
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(list[i].date, cases[i].date);
    EXPECT_EQ(list[i].time, cases[i].time);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / cases[i].name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, FromDosTime(cases[i].date, cases[i].time).tv_sec);
    std::unique_ptr<MediumFile> f;
    EXPECT_OK(m->Open({cases[i].name}, false, &f));
    uint16_t date = 0, time = 0;
    EXPECT_OK(f->GetTime(&date, &time));
    EXPECT_EQ(date, cases[i].date);
    EXPECT_EQ(time, cases[i].time);
  }
}

// A host file with other hard links, here one outside the drive and one under
// a second DOS name, is two files to DOS: writing one leaves the others alone.
TEST(DirMedium, WritesNeverReachAFileThroughItsOtherHardLinks) {
  TempDir outside;
  outside.Write("orig.exe", "outside bytes");
  outside.Write("lib.dat", "library");
  TempDir dir;
  dir.Write("first.txt", "shared");
  for (auto [from, to] : {std::pair{outside.path() / "orig.exe", dir.path() / "TARN.EXE"},
                          {outside.path() / "lib.dat", dir.path() / "LIB.DAT"},
                          {dir.path() / "first.txt", dir.path() / "SECOND.TXT"}})
    ASSERT_EQ(::link(from.c_str(), to.c_str()), 0);
  // Taken before any write, as the measure for permissions and time. All these files come from the
  // same helper, so one mode serves for the three checked below.
  struct stat before {};
  ASSERT_EQ(::stat((dir.path() / "LIB.DAT").c_str(), &before), 0);
  auto m = Floppy(dir);
  uint32_t free = FreeClusters(*m);

  auto f = CreateWith(*m, {"TARN.EXE"}, "new program");
  EXPECT_OK(f->Close());
  EXPECT_OK(m->Open({"LIB.DAT"}, true, &f));
  // Only 3 of the 7 bytes are overwritten, so the file's own copy must first receive the old
  // contents: "LIB" followed by the "rary" of "library".
  EXPECT_EQ(Put(*f, 0, "LIB"), 3u);
  EXPECT_OK(f->Close());
  f = CreateWith(*m, {"FIRST.TXT"}, "own");
  EXPECT_OK(f->Close());

  EXPECT_EQ(outside.Read("orig.exe"), "outside bytes");
  EXPECT_EQ(outside.Read("lib.dat"), "library");
  EXPECT_EQ(ReadAll(*m, {"TARN.EXE"}), "new program");
  EXPECT_EQ(ReadAll(*m, {"LIB.DAT"}), "LIBrary");
  EXPECT_EQ(ReadAll(*m, {"FIRST.TXT"}), "own");
  EXPECT_EQ(ReadAll(*m, {"SECOND.TXT"}), "shared");
  EXPECT_EQ(HostNames(dir),
            (std::vector<std::string>{"LIB.DAT", "SECOND.TXT", "TARN.EXE", "first.txt"}));
  // The replacement keeps the file's permissions, and an opened file its time.
  for (const char* name : {"TARN.EXE", "LIB.DAT", "first.txt"}) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode, before.st_mode);
  }
  struct stat lib {};
  ASSERT_EQ(::stat((dir.path() / "LIB.DAT").c_str(), &lib), 0);
  EXPECT_EQ(lib.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // DOS counted the linked names as separate files from the start, and each stays a few bytes
  // long, so giving them their own host files changes no cluster count.
  EXPECT_EQ(FreeClusters(*m), free);
}

TEST(DirMedium, RefusesWhatDosRefuses) {
  TempDir dir;
  dir.Write("file.txt", "x");
  dir.Write("locked.txt", "keep");
  dir.Sub("sub");
  ASSERT_EQ(::chmod((dir.path() / "locked.txt").c_str(), 0444), 0);
  auto m = Floppy(dir);
  std::unique_ptr<MediumFile> f;
  std::vector<DirEntry> list;
  DirEntry e;

  EXPECT_DOS_ERROR(m->Open({"MISSING.TXT"}, false, &f), kFileNotFound);
  // A missing last component is a missing file, but a missing directory before it is a missing
  // path. A file used as a directory, as in the next check, counts as a missing path too.
  EXPECT_DOS_ERROR(m->Open({"NODIR", "FILE.TXT"}, false, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->Open({"FILE.TXT", "X"}, false, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->Open({"SUB"}, false, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"SUB"}, 0, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"NODIR", "NEW"}, 0, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->List({"FILE.TXT"}, &list), kPathNotFound);
  EXPECT_DOS_ERROR(m->List({"NODIR"}, &list), kPathNotFound);

  EXPECT_OK(m->Stat({"LOCKED.TXT"}, &e));
  // The host mode 0444 is what DOS sees as the read-only attribute, and it refuses both opening
  // for writing and truncation by Create.
  EXPECT_EQ(e.attr, kAttrReadOnly);
  EXPECT_DOS_ERROR(m->Open({"LOCKED.TXT"}, true, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"LOCKED.TXT"}, 0, &f), kAccessDenied);
  EXPECT_EQ(ReadAll(*m, {"LOCKED.TXT"}), "keep");

  // A file created read-only can still be written through its handle.
  f = CreateWith(*m, {"RO.TXT"}, "data");
  EXPECT_OK(f->Close());
  EXPECT_OK(m->Create({"RO2.TXT"}, kAttrReadOnly, &f));
  EXPECT_EQ(Put(*f, 0, "data"), 4u);
  EXPECT_OK(f->Close());
  EXPECT_OK(m->Stat({"RO2.TXT"}, &e));
  EXPECT_EQ(e.attr, kAttrReadOnly);
  EXPECT_EQ(e.size, 4u);
}

TEST(DirMedium, MakeDir) {
  TempDir dir;
  dir.Write("file.txt", "x");
  auto m = Floppy(dir);

  EXPECT_OK(m->MakeDir({"tarn3"}));
  // The name was given in lower case; the host directory is made in upper case.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "TARN3"));
  EXPECT_OK(m->MakeDir({"TARN3", "DRIVERS"}));
  auto f = CreateWith(*m, {"TARN3", "DRIVERS", "A.DRV"}, "drv");
  EXPECT_OK(f->Close());
  EXPECT_EQ(dir.Read("TARN3/DRIVERS/A.DRV"), "drv");
  DirEntry e;
  EXPECT_OK(m->Stat({"TARN3"}, &e));
  EXPECT_EQ(e.attr, kAttrDirectory);

  EXPECT_DOS_ERROR(m->MakeDir({"TARN3"}), kAccessDenied);
  EXPECT_DOS_ERROR(m->MakeDir({"FILE.TXT"}), kAccessDenied);
  EXPECT_DOS_ERROR(m->MakeDir({"NODIR", "SUB"}), kPathNotFound);
}

}  // namespace
}  // namespace machine
