/*
 * Checks a medium that presents a host directory to DOS as a floppy or a fixed disk. Tests prepare
 * a temporary directory, build a medium over it with Floppy or Fixed, act through the medium's
 * calls, and then compare what DOS would see with what lies on the host. Small helpers wrap
 * listing, reading and writing, and the macros turn a Status into text so that a mismatch prints
 * both codes. Space on a floppy is counted in clusters worked out from the directory's contents,
 * so many expectations are sums that depend on the format chosen and on the exact files written
 * before.
 */
#include "machine/media/dir_medium.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;

// Without a label argument the floppy has none. A failed construction is reported with its message
// but still returns null, so a test that goes on to use the result would crash after the report.
std::shared_ptr<Medium> Floppy(const TempDir& dir, const char* format = "1.44M",
                               std::optional<std::string> label = {}, bool readOnly = false) {
  DirMediumOptions o;
  o.hostDir = dir.str();
  o.format = FindFloppyFormat(format);
  o.label = label;
  o.readOnly = readOnly;
  std::string error;
  auto m = MakeDirMedium(o, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

// No format is given here: a fixed disk takes its size from elsewhere than the floppy table.
std::shared_ptr<Medium> Fixed(const TempDir& dir) {
  DirMediumOptions o;
  o.hostDir = dir.str();
  o.fixed = true;
  std::string error;
  auto m = MakeDirMedium(o, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

// The prefix keeps the two kinds of failure apart, so a hard error and a DOS error with the same
// number never compare equal.
std::string Str(Status s) {
  if (s.hard()) return "hard " + std::to_string(s.critical);
  return "error " + std::to_string(int(s.error));
}

// The message part runs only when the check fails, and it calls expr once more, so the status
// printed is that of the second call.
#define EXPECT_OK(expr) EXPECT_TRUE((expr).ok()) << Str(expr)
#define EXPECT_DOS_ERROR(expr, e) EXPECT_EQ(Str(expr), Str(Status::Fail(DosError::e)))
#define EXPECT_WRITE_PROTECTED(expr) \
  EXPECT_EQ(Str(expr), Str(Status::Hard(Critical::kWriteProtected)))

std::vector<std::string> Names(Medium& m, const DosPath& dir) {
  std::vector<DirEntry> entries;
  EXPECT_OK(m.List(dir, &entries));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

// Asks for 16 bytes more than Size() reports, so a file that holds more than its stated size shows
// up in the result. A failed open comes back as text such as "<error 2>", which makes a comparison
// fail with the reason visible.
std::string ReadAll(Medium& m, const DosPath& path) {
  std::unique_ptr<MediumFile> f;
  Status s = m.Open(path, false, &f);
  if (!s.ok()) return "<" + Str(s) + ">";
  std::string data(f->Size() + 16, '\0');
  uint32_t got = 0;
  EXPECT_OK(f->Read(0, reinterpret_cast<uint8_t*>(data.data()), uint32_t(data.size()), &got));
  data.resize(got);
  EXPECT_OK(f->Close());
  return data;
}

// Returns the number of bytes stored, which may be less than asked: a full floppy gives a short
// count with an ok status. Empty data makes a write of no bytes, which sets the file's size to
// pos.
uint32_t Put(MediumFile& f, uint32_t pos, const std::string& data) {
  uint32_t put = 0;
  EXPECT_OK(
      f.Write(pos, reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()), &put));
  return put;
}

// The handle is returned still open, so the caller can go on writing or close it; it is null when
// Create failed.
std::unique_ptr<MediumFile> CreateWith(Medium& m, const DosPath& path, const std::string& data) {
  std::unique_ptr<MediumFile> f;
  EXPECT_OK(m.Create(path, 0, &f));
  if (f) {
    EXPECT_EQ(Put(*f, 0, data), data.size());
  }
  return f;
}

uint32_t FreeClusters(Medium& m) {
  DiskGeometry g;
  EXPECT_OK(m.Geometry(&g));
  return g.freeClusters;
}

std::vector<std::string> HostNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  // The order of directory_iterator is unspecified, so the names are sorted before any comparison.
  std::sort(names.begin(), names.end());
  return names;
}

// Packs a date as DOS does: years since 1980 from bit 9, month from bit 5, day in the low bits. 31
// December 1999 gives 19 << 9 | 12 << 5 | 31 = 0x279F.
uint16_t DosDate(int y, int mo, int d) { return uint16_t((y - 1980) << 9 | mo << 5 | d); }
// Seconds are stored in twos, so an odd second is rounded down: 59 / 2 = 29, which stands for 58.
uint16_t DosTime(int h, int mi, int s) { return uint16_t(h << 11 | mi << 5 | s / 2); }

time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving applies on that date, so the
  // result follows the host's own time zone.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

TEST(DirMedium, ShowsValidNamesUpperCaseSortedFirstHostNameWins) {
  TempDir dir;
  dir.Write("b.txt", "bb");
  dir.Write("A.TXT", "upper");
  dir.Write("a.txt", "lower");
  dir.Write("A.Z", "");
  dir.Write("a-b", "");
  dir.Write("Readme", "r");
  dir.Write("sub/inner.dat", "in");
  // None of these fits a DOS name: a base of 11 characters, two dots, dots alone, a space, and an
  // extension of four letters.
  for (const char* hidden : {"toolongname.txt", "x.y.z", "...", "with space", "a.text"})
    dir.Write(hidden, "h");
  // A pipe has a valid DOS name but is neither a plain file nor a directory, so it must be missing
  // from the list and from Stat.
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE").c_str(), 0644), 0);
  auto m = Floppy(dir);

  // The base name is compared before the extension, so A.Z comes ahead of A-B. Comparing the whole
  // strings would reverse them, because '-' sorts before '.'.
  EXPECT_EQ(Names(*m, {}),
            (std::vector<std::string>{"A.TXT", "A.Z", "A-B", "B.TXT", "README", "SUB"}));
  EXPECT_EQ(Names(*m, {"SUB"}), (std::vector<std::string>{"INNER.DAT"}));
  // Both A.TXT and a.txt on the host map to A.TXT; upper case comes first in byte order, so that
  // file is the one shown.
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
  // An empty path names the root, which reports itself as a directory.
  EXPECT_OK(m->Stat({}, &e));
  EXPECT_EQ(e.attr, kAttrDirectory);
  EXPECT_DOS_ERROR(m->Stat({"PIPE"}, &e), kFileNotFound);
}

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
  // This link stays inside the directory, yet it is hidden too: links are not followed wherever
  // they point.
  ASSERT_EQ(::symlink("inside.txt", (dir.path() / "SAME.TXT").c_str()), 0);
  auto m = Floppy(dir);

  EXPECT_EQ(Names(*m, {}), (std::vector<std::string>{"FILE.TXT", "INSIDE.TXT"}));
  std::unique_ptr<MediumFile> f;
  DirEntry e;
  std::vector<DirEntry> list;
  EXPECT_DOS_ERROR(m->Open({"LINK.TXT"}, false, &f), kFileNotFound);
  EXPECT_DOS_ERROR(m->Open({"SAME.TXT"}, false, &f), kFileNotFound);
  EXPECT_DOS_ERROR(m->List({"LINKDIR"}, &list), kPathNotFound);
  // A hidden link still occupies its name on the host. Creating a file or directory over it is
  // refused instead of being carried through to the target, while a path that passes through a
  // link fails as a missing directory.
  EXPECT_DOS_ERROR(m->Create({"LINK.TXT"}, 0, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"LINKDIR", "NEW"}, 0, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->MakeDir({"LINKDIR"}), kAccessDenied);
  // The refusals above must also have had no effect: the target keeps its text and the linked
  // directory stays empty.
  EXPECT_EQ(outside.Read("secret.txt"), "secret");
  EXPECT_TRUE(std::filesystem::is_empty(outside.path() / "room"));

  // The kernel resolves "." and ".."; should one come down it is no name.
  EXPECT_DOS_ERROR(m->Stat({".."}, &e), kFileNotFound);
  EXPECT_DOS_ERROR(m->List({".."}, &list), kPathNotFound);
  EXPECT_DOS_ERROR(m->Open({"..", "FILE.TXT"}, false, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->Create({"..."}, 0, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->MakeDir({".."}), kPathNotFound);
  // A slash inside one name would reach into a subdirectory if it were passed to the host as it
  // is.
  EXPECT_DOS_ERROR(m->Create({"A/B"}, 0, &f), kPathNotFound);
}

TEST(DirMedium, CreateWriteReadAppendTruncate) {
  TempDir dir;
  dir.Write("old.txt", "old contents");
  auto m = Floppy(dir);

  auto f = CreateWith(*m, {"new.txt"}, "hello");
  EXPECT_EQ(f->Size(), 5u);
  EXPECT_OK(f->Close());
  // The name was given in lower case, but a new file gets an upper-case name on the host.
  EXPECT_EQ(dir.Read("NEW.TXT"), "hello");

  EXPECT_OK(m->Open({"NEW.TXT"}, true, &f));
  EXPECT_EQ(Put(*f, f->Size(), " world"), 6u);
  // A second handle sees the size the first one makes.
  std::unique_ptr<MediumFile> reader;
  EXPECT_OK(m->Open({"NEW.TXT"}, false, &reader));
  EXPECT_EQ(reader->Size(), 11u);
  uint32_t put = 0;
  // The handle was opened without write access, so the write is refused although the medium and
  // the file are both writable.
  EXPECT_DOS_ERROR(reader->Write(0, reinterpret_cast<const uint8_t*>("x"), 1, &put), kAccessDenied);
  std::vector<DirEntry> list;
  EXPECT_OK(m->List({}, &list));
  EXPECT_EQ(list[0].name, "NEW.TXT");
  EXPECT_EQ(list[0].size, 11u);
  // Overwriting inside the file leaves its size at 11, and the other handle must agree.
  EXPECT_EQ(Put(*f, 0, "J"), 1u);
  EXPECT_EQ(reader->Size(), 11u);
  EXPECT_EQ(ReadAll(*m, {"NEW.TXT"}), "Jello world");

  // A write of no bytes sets the size, down or up.
  EXPECT_EQ(Put(*f, 2, ""), 0u);
  EXPECT_EQ(reader->Size(), 2u);
  EXPECT_EQ(Put(*f, 4, ""), 0u);
  // The length is passed because the literal contains zero bytes. Cutting to 2 leaves "Je", and
  // growing to 4 fills the rest with zeros rather than the old text.
  EXPECT_EQ(dir.Read("NEW.TXT"), std::string("Je\0\0", 4));
  EXPECT_OK(f->Close());
  EXPECT_OK(reader->Close());

  // Creating an existing file truncates it under its own host name.
  f = CreateWith(*m, {"OLD.TXT"}, "n");
  EXPECT_OK(f->Close());
  EXPECT_EQ(dir.Read("old.txt"), "n");
  EXPECT_EQ(HostNames(dir), (std::vector<std::string>{"NEW.TXT", "old.txt"}));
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

  // The two codes tell which part of the path failed: a missing last name is a file not found,
  // while a missing directory before it, or a file used as one, is a path not found.
  EXPECT_DOS_ERROR(m->Open({"MISSING.TXT"}, false, &f), kFileNotFound);
  EXPECT_DOS_ERROR(m->Open({"NODIR", "FILE.TXT"}, false, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->Open({"FILE.TXT", "X"}, false, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->Open({"SUB"}, false, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"SUB"}, 0, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->Create({"NODIR", "NEW"}, 0, &f), kPathNotFound);
  EXPECT_DOS_ERROR(m->List({"FILE.TXT"}, &list), kPathNotFound);
  EXPECT_DOS_ERROR(m->List({"NODIR"}, &list), kPathNotFound);

  EXPECT_OK(m->Stat({"LOCKED.TXT"}, &e));
  // The host's permission bits become the attribute: a file of mode 0444 shows as read-only, and
  // both opening it for writing and creating over it are refused.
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
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "TARN3"));
  EXPECT_OK(m->MakeDir({"TARN3", "DRIVERS"}));
  auto f = CreateWith(*m, {"TARN3", "DRIVERS", "A.DRV"}, "drv");
  EXPECT_OK(f->Close());
  EXPECT_EQ(dir.Read("TARN3/DRIVERS/A.DRV"), "drv");
  DirEntry e;
  EXPECT_OK(m->Stat({"TARN3"}, &e));
  EXPECT_EQ(e.attr, kAttrDirectory);

  // A name already taken gives the same error whether a directory or a file holds it; only a
  // missing parent counts as a bad path.
  EXPECT_DOS_ERROR(m->MakeDir({"TARN3"}), kAccessDenied);
  EXPECT_DOS_ERROR(m->MakeDir({"FILE.TXT"}), kAccessDenied);
  EXPECT_DOS_ERROR(m->MakeDir({"NODIR", "SUB"}), kPathNotFound);
}

TEST(DirMedium, Geometry) {
  // The cluster counts cover the data area alone. A 160K disk has 320 sectors of 512 bytes, of
  // which 313 remain for files.
  struct Row {
    const char* format;
    uint8_t media;
    uint16_t sectorsPerCluster;
    uint32_t clusters;
  } rows[] = {
      {"160K", 0xFE, 1, 313},   {"180K", 0xFC, 1, 351}, {"320K", 0xFF, 2, 315},
      {"360K", 0xFD, 2, 354},   {"720K", 0xF9, 2, 713}, {"1.2M", 0xF9, 1, 2371},
      {"1.44M", 0xF0, 1, 2847},
  };
  TempDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    DiskGeometry g;
    EXPECT_OK(Floppy(dir, r.format)->Geometry(&g));
    EXPECT_EQ(g.mediaDescriptor, r.media);
    EXPECT_EQ(g.bytesPerSector, 512);
    EXPECT_EQ(g.sectorsPerCluster, r.sectorsPerCluster);
    EXPECT_EQ(g.totalClusters, r.clusters);
    // The directory is empty, so every cluster is free.
    EXPECT_EQ(g.freeClusters, r.clusters);
  }
  DiskGeometry g;
  auto fixed = Fixed(dir);
  EXPECT_OK(fixed->Geometry(&g));
  EXPECT_EQ(g.mediaDescriptor, 0xF8);
  EXPECT_EQ(g.bytesPerSector, 512);
  EXPECT_EQ(g.sectorsPerCluster, 64);
  // The totals of a fixed disk are checked only against bounds, not exact values. The upper one is
  // the largest count that fits in 16 bits.
  EXPECT_GT(g.totalClusters, 0u);
  EXPECT_LE(g.totalClusters, 65535u);
  EXPECT_LE(g.freeClusters, g.totalClusters);
}

// Files and subdirectories are rounded up to whole clusters. The 22 entries of SUB are its 20
// files with "." and "..", 704 bytes in all: two clusters of 512 bytes, or one of 1024. That
// leaves 289 free on the 160K disk and 691 on the 720K one.
TEST(DirMedium, FloppyCountsWhatIsOnIt) {
  struct Row {
    const char* format;
    uint32_t free;
  } rows[] = {
      // 1000 bytes: 2 clusters; SUB with 20 one-byte files: 20, and its 22
      // entries of 32 bytes: 2.
      {"160K", 313 - 2 - 20 - 2},
      // 1024-byte clusters: 1, 20 and 1.
      {"720K", 713 - 1 - 20 - 1},
  };
  TempDir dir;
  dir.Write("big.dat", std::string(1000, 'b'));
  for (int i = 0; i < 20; ++i) dir.Write("sub/f" + std::to_string(i), "1");
  // The base name is too long for DOS, so the file is hidden and its 5000 bytes must not be
  // counted.
  dir.Write("sub/toolongname", std::string(5000, 'x'));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    EXPECT_EQ(FreeClusters(*Floppy(dir, r.format)), r.free);
  }
}

TEST(DirMedium, FullFloppyStoresWhatFits) {
  TempDir dir;
  auto m = Floppy(dir, "160K");
  std::unique_ptr<MediumFile> f;
  EXPECT_OK(m->Create({"A"}, 0, &f));
  EXPECT_EQ(Put(*f, 0, std::string(512, 'a')), 512u);
  EXPECT_EQ(FreeClusters(*m), 312u);
  // One byte past the first 512 takes a whole second cluster.
  EXPECT_EQ(Put(*f, 512, "a"), 1u);
  EXPECT_EQ(FreeClusters(*m), 311u);
  // The disk holds 313 * 512 = 160256 bytes and 513 are already used, so only 159743 of the 200000
  // are stored.
  EXPECT_EQ(Put(*f, 513, std::string(200000, 'a')), 313u * 512 - 513);
  EXPECT_EQ(f->Size(), 313u * 512);
  EXPECT_EQ(FreeClusters(*m), 0u);
  EXPECT_OK(f->Close());
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "A"), 313u * 512);

  // A new empty file still finds a root entry, but no room for data.
  auto g = CreateWith(*m, {"B"}, "");
  // A full disk is not an error here: the write succeeds with a count of 0.
  EXPECT_EQ(Put(*g, 0, "b"), 0u);
  EXPECT_EQ(g->Size(), 0u);
  // Unlike an empty file, a new directory needs a cluster at once, so it cannot be made on a full
  // disk.
  EXPECT_DOS_ERROR(m->MakeDir({"SUB"}), kAccessDenied);

  // Truncating gives the clusters back.
  EXPECT_OK(m->Create({"A"}, 0, &f));
  EXPECT_EQ(FreeClusters(*m), 313u);
  // The handle on B, opened before the disk had room, can use the clusters just given back.
  EXPECT_EQ(Put(*g, 0, "b"), 1u);
  EXPECT_EQ(FreeClusters(*m), 312u);
}

TEST(DirMedium, SubdirectoryGrowsByClusters) {
  TempDir dir;
  auto m = Floppy(dir, "160K");
  EXPECT_OK(m->MakeDir({"SUB"}));
  EXPECT_EQ(FreeClusters(*m), 312u);
  // One 512-byte cluster holds 16 entries, "." and ".." among them.
  std::unique_ptr<MediumFile> f;
  // The files are empty and take no clusters themselves. Fourteen of them with "." and ".." make
  // 16 entries, which exactly fill the directory's first cluster; F14 is the 17th and needs a
  // second.
  for (int i = 0; i < 14; ++i) EXPECT_OK(m->Create({"SUB", "F" + std::to_string(i)}, 0, &f));
  EXPECT_EQ(FreeClusters(*m), 312u);
  EXPECT_OK(m->Create({"SUB", "F14"}, 0, &f));
  EXPECT_EQ(FreeClusters(*m), 311u);
  // A new medium over the same directory must reach the same count from the host files alone.
  EXPECT_EQ(FreeClusters(*Floppy(dir, "160K")), 311u);
}

// The root of a 160K floppy has 64 entries: the label, 62 files and SUB use them up, so the next
// name is refused even though plenty of clusters are free.
TEST(DirMedium, RootDirectoryHoldsItsEntriesLabelIncluded) {
  TempDir dir;
  auto m = Floppy(dir, "160K", "TARN1");
  std::unique_ptr<MediumFile> f;
  for (int i = 0; i < 62; ++i) EXPECT_OK(m->Create({"F" + std::to_string(i)}, 0, &f));
  EXPECT_OK(m->MakeDir({"SUB"}));
  EXPECT_DOS_ERROR(m->Create({"ONEMORE"}, 0, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->MakeDir({"ONEMORE"}), kAccessDenied);
  // A refused create must not leave a file behind on the host.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ONEMORE"));
  // Existing entries can still be rewritten, and subdirectories grow.
  EXPECT_OK(m->Create({"F0"}, 0, &f));
  EXPECT_OK(m->Create({"SUB", "INNER"}, 0, &f));

  // Removing the label frees one entry. ONEMORE then takes it, so there is no room to set a label
  // again.
  EXPECT_OK(m->DeleteLabel());
  EXPECT_OK(m->Create({"ONEMORE"}, 0, &f));
  EXPECT_DOS_ERROR(m->SetLabel("TARN2      "), kAccessDenied);
}

// Write protection is reported as a hard error, not as a DOS error code, and it covers labels and
// file times as well as data.
TEST(DirMedium, WriteProtected) {
  TempDir dir;
  dir.Write("file.txt", "keep");
  auto m = Floppy(dir, "1.44M", "PROGRAM", true);
  EXPECT_TRUE(m->WriteProtected());
  // The names and the time are noted before the refused calls, to show afterwards that none of
  // them touched the host.
  auto before = HostNames(dir);
  auto mtime = std::filesystem::last_write_time(dir.path() / "file.txt");
  std::unique_ptr<MediumFile> f;

  EXPECT_WRITE_PROTECTED(m->Create({"NEW"}, 0, &f));
  EXPECT_WRITE_PROTECTED(m->Create({"FILE.TXT"}, 0, &f));
  EXPECT_WRITE_PROTECTED(m->MakeDir({"SUB"}));
  EXPECT_WRITE_PROTECTED(m->Open({"FILE.TXT"}, true, &f));
  EXPECT_WRITE_PROTECTED(m->SetLabel("OTHER      "));
  EXPECT_WRITE_PROTECTED(m->DeleteLabel());
  EXPECT_OK(m->Open({"FILE.TXT"}, false, &f));
  // Reading is allowed, but a handle opened that way still cannot change the file's time.
  EXPECT_WRITE_PROTECTED(f->SetTime(DosDate(2000, 1, 1), 0));
  EXPECT_OK(f->Close());

  EXPECT_EQ(ReadAll(*m, {"FILE.TXT"}), "keep");
  std::string label;
  bool present = false;
  EXPECT_OK(m->GetLabel(&label, &present));
  EXPECT_EQ(label, "PROGRAM    ");
  EXPECT_EQ(HostNames(dir), before);
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "file.txt"), mtime);
}

// Labels are kept by the medium and not written to the host: the directory stays empty, and a new
// medium starts again from the label in its options.
TEST(DirMedium, LabelsLastForTheRun) {
  TempDir dir;
  std::string label;
  // Starts as true so that the call has to clear it for a floppy without a label.
  bool present = true;
  EXPECT_OK(Floppy(dir)->GetLabel(&label, &present));
  EXPECT_FALSE(present);

  auto m = Floppy(dir, "1.44M", "program");
  EXPECT_OK(m->GetLabel(&label, &present));
  EXPECT_TRUE(present);
  // Labels come back padded with spaces to 11 characters, and their case is left as given.
  EXPECT_EQ(label, "program    ");
  EXPECT_OK(m->SetLabel("TARN1      "));
  EXPECT_OK(m->GetLabel(&label, &present));
  EXPECT_EQ(label, "TARN1      ");
  EXPECT_OK(m->DeleteLabel());
  EXPECT_OK(m->GetLabel(&label, &present));
  EXPECT_FALSE(present);
  EXPECT_DOS_ERROR(m->DeleteLabel(), kFileNotFound);
  EXPECT_OK(m->SetLabel("TARN2"));
  EXPECT_OK(m->GetLabel(&label, &present));
  EXPECT_EQ(label, "TARN2      ");

  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_OK(Floppy(dir, "1.44M", "program")->GetLabel(&label, &present));
  EXPECT_EQ(label, "program    ");
}

TEST(DirMedium, DatesAndTimes) {
  TempDir dir;
  dir.Write("old.txt", "o");
  dir.Write("ancient.txt", "a");
  // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification time
  // is set.
  struct timespec times[2] = {{0, UTIME_OMIT}, {LocalTime(1999, 12, 31, 23, 59, 59), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "old.txt").c_str(), times, 0), 0);
  times[1].tv_sec = LocalTime(1975, 5, 1, 12, 0, 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "ancient.txt").c_str(), times, 0), 0);
  auto m = Fixed(dir);

  DirEntry e;
  EXPECT_OK(m->Stat({"OLD.TXT"}, &e));
  EXPECT_EQ(e.date, DosDate(1999, 12, 31));
  // The file was set to 23:59:59, and the odd second is lost in the DOS form.
  EXPECT_EQ(e.time, DosTime(23, 59, 58));
  EXPECT_OK(m->Stat({"ANCIENT.TXT"}, &e));
  // DOS dates start in 1980, so the 1975 file shows the earliest date, with a time of midnight.
  EXPECT_EQ(e.date, DosDate(1980, 1, 1));
  EXPECT_EQ(e.time, 0);

  // The date set sticks although data is written after it.
  const uint16_t date = DosDate(2011, 6, 15), time = DosTime(13, 45, 30);
  auto f = CreateWith(*m, {"NEW.TXT"}, "first");
  EXPECT_OK(f->SetTime(date, time));
  EXPECT_EQ(Put(*f, 5, " second"), 7u);
  uint16_t d = 0, t = 0;
  EXPECT_OK(f->GetTime(&d, &t));
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  EXPECT_OK(f->Close());
  EXPECT_OK(m->Stat({"NEW.TXT"}, &e));
  EXPECT_EQ(e.date, date);
  EXPECT_EQ(e.time, time);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "NEW.TXT").c_str(), &st), 0);
  // The time set through the handle must also reach the host file, read in local time.
  EXPECT_EQ(st.st_mtime, LocalTime(2011, 6, 15, 13, 45, 30));

  // Read again through a new handle, so the answer cannot come from the one that set the time.
  EXPECT_OK(m->Open({"NEW.TXT"}, false, &f));
  EXPECT_OK(f->GetTime(&d, &t));
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
}

// A directory that does not exist gives a null medium and a message containing "missing", the last
// part of the path asked for.
TEST(DirMedium, RefusesMissingDirectory) {
  TempDir dir;
  DirMediumOptions o;
  o.hostDir = (dir.path() / "missing").string();
  std::string error;
  EXPECT_EQ(MakeDirMedium(o, &error), nullptr);
  EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace machine
