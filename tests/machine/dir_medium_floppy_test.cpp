// A directory floppy keeps to its format: geometry, space, root entries,
// protection, labels and times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "dir_medium_fixture.h"
#include "machine/media/dir_file.h"

namespace machine {
namespace {

using namespace dir_test;

TEST(DirMedium, Geometry) {
  struct Row {
    const char* format;
    uint8_t media;
    uint16_t sectorsPerCluster;
    // Clusters of the data area only. On 160K, 320 sectors less 1 boot, 2 FAT and 4 root directory
    // sectors leave 313; on 720K, 1440 less 14 leave 1426, which is 713 clusters of two sectors.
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
    // The one directory shared by all rows stays empty, so every cluster is free whatever the
    // format.
    EXPECT_EQ(g.freeClusters, r.clusters);
  }
  // The fixed disk has no format to compare with, so its counts are only bounded: at least one
  // cluster, and a total that fits in 16 bits.
  DiskGeometry g;
  auto fixed = Fixed(dir);
  EXPECT_OK(fixed->Geometry(&g));
  EXPECT_EQ(g.mediaDescriptor, 0xF8);
  EXPECT_EQ(g.bytesPerSector, 512);
  EXPECT_EQ(g.sectorsPerCluster, 64);
  EXPECT_GT(g.totalClusters, 0u);
  EXPECT_LE(g.totalClusters, 65535u);
  EXPECT_LE(g.freeClusters, g.totalClusters);
}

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
  // Eleven characters without a dot do not fit 8.3, so the expected counts leave out both its 5000
  // bytes and an entry for it. The 22 entries are f0 to f19 with "." and "..".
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
  // The first 512 bytes fill one cluster exactly, so this single byte takes a second one.
  EXPECT_EQ(Put(*f, 512, "a"), 1u);
  EXPECT_EQ(FreeClusters(*m), 311u);
  // The file may grow to all 313 clusters, 160256 bytes. 513 are stored already, so 159743 of the
  // 200000 fit, the rest of the second cluster included.
  EXPECT_EQ(Put(*f, 513, std::string(200000, 'a')), 313u * 512 - 513);
  EXPECT_EQ(f->Size(), 313u * 512);
  EXPECT_EQ(FreeClusters(*m), 0u);
  EXPECT_OK(f->Close());
  // Data of a closed file may still be held back, so it is settled before the host file is
  // measured.
  EXPECT_OK(m->Settle());
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "A"), 313u * 512);

  // A new empty file still finds a root entry, but no room for data.
  auto g = CreateWith(*m, {"B"}, "");
  EXPECT_EQ(Put(*g, 0, "b"), 0u);
  EXPECT_EQ(g->Size(), 0u);
  // A directory needs a cluster of its own from the start, so a free root entry is not enough
  // here.
  EXPECT_DOS_ERROR(m->MakeDir({"SUB"}), kAccessDenied);

  // Truncating gives the clusters back.
  EXPECT_OK(m->Create({"A"}, 0, &f));
  EXPECT_EQ(FreeClusters(*m), 313u);
  // The handle that could store nothing while the disk was full gets a cluster now, without being
  // opened again.
  EXPECT_EQ(Put(*g, 0, "b"), 1u);
  EXPECT_EQ(FreeClusters(*m), 312u);
}

// What is on the disk is counted before the first write that needs it, whatever
// request comes first.
TEST(DirMedium, ExistingFilesCountBeforeTheFirstWrite) {
  TempDir dir;
  dir.Write("old.dat", std::string(100 * 512, 'o'));
  dir.Write("sub/inner.dat", std::string(10 * 512 + 1, 'i'));
  // 51200 bytes fill exactly 100 clusters, 5121 bytes need 11, and SUB itself takes 1, which
  // leaves 201.
  const uint32_t free = 313 - 100 - 11 - 1;
  {
    auto m = Floppy(dir, "160K");
    auto f = CreateWith(*m, {"NEW"}, "");
    EXPECT_EQ(Put(*f, 0, std::string(200000, 'n')), free * 512);
    EXPECT_OK(f->Close());
  }
  // Removing the file that filled the disk gives the second medium the same free count to start
  // from. Its first request is an open for writing instead of a create.
  std::filesystem::remove(dir.path() / "NEW");
  {
    auto m = Floppy(dir, "160K");
    std::unique_ptr<MediumFile> f;
    EXPECT_OK(m->Open({"OLD.DAT"}, true, &f));
    // The write starts on a cluster boundary, so no slack in the old last cluster adds to the
    // count.
    EXPECT_EQ(Put(*f, 100 * 512, std::string(200000, 'o')), free * 512);
    EXPECT_OK(f->Close());
  }
  EXPECT_EQ(FreeClusters(*Floppy(dir, "160K")), 0u);
}

TEST(DirMedium, SubdirectoryGrowsByClusters) {
  TempDir dir;
  auto m = Floppy(dir, "160K");
  EXPECT_OK(m->MakeDir({"SUB"}));
  EXPECT_EQ(FreeClusters(*m), 312u);
  // One 512-byte cluster holds 16 entries, "." and ".." among them.
  std::unique_ptr<MediumFile> f;
  for (int i = 0; i < 14; ++i) EXPECT_OK(m->Create({"SUB", "F" + std::to_string(i)}, 0, &f));
  EXPECT_EQ(FreeClusters(*m), 312u);
  // The fifteenth file is the seventeenth entry, one more than the first cluster holds.
  EXPECT_OK(m->Create({"SUB", "F14"}, 0, &f));
  EXPECT_EQ(FreeClusters(*m), 311u);
  // A new medium has to reach the same count from the host directory alone.
  EXPECT_EQ(FreeClusters(*Floppy(dir, "160K")), 311u);
}

TEST(DirMedium, RootDirectoryHoldsItsEntriesLabelIncluded) {
  TempDir dir;
  auto m = Floppy(dir, "160K", "TARN1");
  std::unique_ptr<MediumFile> f;
  // The label, these 62 files and SUB make 64 entries, which is all the root of this format holds.
  for (int i = 0; i < 62; ++i) EXPECT_OK(m->Create({"F" + std::to_string(i)}, 0, &f));
  EXPECT_OK(m->MakeDir({"SUB"}));
  EXPECT_DOS_ERROR(m->Create({"ONEMORE"}, 0, &f), kAccessDenied);
  EXPECT_DOS_ERROR(m->MakeDir({"ONEMORE"}), kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ONEMORE"));
  // Existing entries can still be rewritten, and subdirectories grow.
  EXPECT_OK(m->Create({"F0"}, 0, &f));
  // This entry goes into SUB's own cluster, so the full root does not matter.
  EXPECT_OK(m->Create({"SUB", "INNER"}, 0, &f));

  // Deleting the label frees its root entry. ONEMORE then takes it, so a new label finds no room.
  EXPECT_OK(m->DeleteLabel());
  EXPECT_OK(m->Create({"ONEMORE"}, 0, &f));
  EXPECT_DOS_ERROR(m->SetLabel("TARN2      "), kAccessDenied);
}

TEST(DirMedium, WriteProtected) {
  TempDir dir;
  dir.Write("file.txt", "keep");
  auto m = Floppy(dir, "1.44M", "PROGRAM", true);
  EXPECT_TRUE(m->WriteProtected());
  // Names and modification time are noted first and compared at the end, to show that the refused
  // calls left the host directory alone.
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
  // The protection covers handles too: one opened for reading, which is allowed, still cannot set
  // the time.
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

TEST(DirMedium, LabelsLastForTheRun) {
  TempDir dir;
  std::string label;
  // Starts as true so that the first check fails unless GetLabel itself clears it.
  bool present = true;
  EXPECT_OK(Floppy(dir)->GetLabel(&label, &present));
  EXPECT_FALSE(present);

  auto m = Floppy(dir, "1.44M", "program");
  EXPECT_OK(m->GetLabel(&label, &present));
  EXPECT_TRUE(present);
  // The label keeps its lower case and is padded with blanks to 11 characters.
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

  // Labels set or deleted leave nothing in the host directory, so the next medium starts again
  // from the label in its options.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_OK(Floppy(dir, "1.44M", "program")->GetLabel(&label, &present));
  EXPECT_EQ(label, "program    ");
}

TEST(DirMedium, DatesAndTimes) {
  TempDir dir;
  dir.Write("old.txt", "o");
  dir.Write("ancient.txt", "a");
  // UTIME_OMIT leaves the access time as it is; only the modification time is set.
  struct timespec times[2] = {{0, UTIME_OMIT}, {LocalTime(1999, 12, 31, 23, 59, 59), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "old.txt").c_str(), times, 0), 0);
  times[1].tv_sec = LocalTime(1975, 5, 1, 12, 0, 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "ancient.txt").c_str(), times, 0), 0);
  auto m = Fixed(dir);

  DirEntry e;
  EXPECT_OK(m->Stat({"OLD.TXT"}, &e));
  EXPECT_EQ(e.date, DosDate(1999, 12, 31));
  // DOS times count in steps of two seconds, so 59 reads as 58.
  EXPECT_EQ(e.time, DosTime(23, 59, 58));
  EXPECT_OK(m->Stat({"ANCIENT.TXT"}, &e));
  // DOS dates begin in 1980, so the 1975 file shows the first day of that year at midnight, not a
  // wrapped date.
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
  // The host file gets the DOS date and time read as local time. The 30 seconds are even, so
  // nothing is lost to rounding.
  EXPECT_EQ(st.st_mtime, LocalTime(2011, 6, 15, 13, 45, 30));

  EXPECT_OK(m->Open({"NEW.TXT"}, false, &f));
  EXPECT_OK(f->GetTime(&d, &t));
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
}

TEST(DirMedium, RefusesMissingDirectory) {
  TempDir dir;
  DirMediumOptions o;
  o.hostDir = (dir.path() / "missing").string();
  std::string error;
  EXPECT_EQ(MakeDirMedium(o, &error), nullptr);
  // The error has to contain the directory's name, so that the user can tell which path was
  // refused.
  EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace machine
