// Compatibility with the FAT tools people use: images they made read right
// here, and images written here pass their checker and show what was written.
#include <gtest/gtest.h>

#include <sstream>

#include "machine/media/fat_image.h"
#include "machine/media/hard_disk_image.h"
#include "support/test_machine.h"
#include "tests/machine/fat_test_util.h"

namespace {

using fat_test::Pattern;
using fat_test::RunTool;
using machine::DirEntry;
using machine::Medium;
using machine::MediumFile;
using machine::Status;
using testing_support::TempDir;

// FAT packs a date as years since 1980 from bit 9, the month from bit 5 and the day in the low
// bits: 14, 3 and 15 give 0x1C6F.
constexpr uint16_t kDate = (1994 - 1980) << 9 | 3 << 5 | 15;  // 1994-03-15
// Seconds are stored in steps of two, so 31 / 2 = 15 reads back as 30.
constexpr uint16_t kTime = 10 << 11 | 20 << 5 | 31 / 2;       // 10:20:30

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would not leave the test.
#define REQUIRE_TOOLS() \
  if (!fat_test::HaveTools()) GTEST_SKIP() << "mtools and dosfstools are not installed"

// Quotes a path for the shell. The string must not contain a single quote itself.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// ASSERT returns from this helper only. A failing command marks the test as failed, but the caller
// carries on with its next step.
void Must(const std::string& command) {
  std::string out;
  ASSERT_EQ(RunTool(command, &out), 0) << command << "\n" << out;
}

// Empty lines are dropped, so callers can compare line counts and Harmless gets lines with at
// least one character.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// fsck.fat -n: no complaint is exit status 0 with only its banner and summary.
void ExpectClean(const std::string& image) {
  std::string out;
  EXPECT_EQ(RunTool("fsck.fat -n " + Q(image), &out), 0) << out;
  EXPECT_EQ(Lines(out).size(), 2u) << out;
}

// The free bytes mdir reports ("66 959 360 bytes free").
uint64_t MtoolsFreeBytes(const std::string& image) {
  // The image name goes into the command as it is, so callers pass it already quoted, unlike with
  // ExpectClean.
  std::string out;
  if (RunTool("mdir -i " + image + " ::", &out) != 0) return 0;
  size_t at = out.find(" bytes free");
  size_t from = out.rfind('\n', at);
  uint64_t n = 0;
  // Skipping everything but digits joins the groups: "66 959 360" becomes 66959360. If no newline
  // precedes the number, from + 1 wraps to 0 and the scan starts at the beginning of the text.
  for (size_t i = from + 1; i < at; ++i)
    if (out[i] >= '0' && out[i] <= '9') n = n * 10 + uint64_t(out[i] - '0');
  return n;
}

// One file as it lies on the host, with the 8.3 name under which the medium should show it and the
// contents expected back.
struct HostFile {
  const char* host;
  const char* dos;  // as it reads on the image
  std::string data;
};

TEST(FatTools, ImagesMadeByMtoolsReadCorrectly) {
  REQUIRE_TOOLS();
  const HostFile zeta{"zeta.txt", "ZETA.TXT", "zeta\r\n"};
  const HostFile gone{"gone.txt", "GONE.TXT", Pattern(1500, 1)};
  const HostFile late{"late.bin", "LATE.BIN", Pattern(5000, 2)};
  const HostFile big{"big.bin", "BIG.BIN", Pattern(30000, 3)};
  const HostFile lfn{"Long File Name.txt", "LONGFI~1.TXT", "long"};
  const HostFile hid{"hid.sys", "HID.SYS", "hidden"};
  const HostFile ro{"ro.txt", "RO.TXT", "read-only"};
  const HostFile deep{"deep.txt", "DEEP.TXT", Pattern(700, 4)};
  for (const char* format : {"160", "180", "320", "360", "720", "1200", "1440", "2880"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    for (const HostFile* f : {&zeta, &gone, &late, &big, &lfn, &hid, &ro, &deep})
      dir.Write(f->host, f->data);
    // mcopy -m carries this time over to the image, where the two-second steps turn 10:20:31 into
    // the 10:20:30 of kTime.
    Must("cd " + Q(dir.str()) + " && touch -d '1994-03-15 10:20:31' *");
    std::string img = Q(dir.str() + "/a.img");
    std::string tool = " -i " + img + " ";
    auto copy = [&](const HostFile& f, const std::string& to) {
      Must("mcopy -m" + tool + Q(dir.str() + "/" + f.host) + " " + Q(to));
    };
    Must(std::string("mformat -C -f ") + format + " -v PROGRAM" + tool + "::");
    copy(zeta, "::ZETA.TXT");
    copy(gone, "::GONE.TXT");
    Must("mmd" + tool + "::SUB");
    Must("mmd" + tool + "::SUB/INNER");
    copy(big, "::BIG.BIN");
    // With no target name given, mtools stores the long name and makes up the short one,
    // LONGFI~1.TXT.
    copy(lfn, "::");
    // The next file takes the freed slot and clusters, then runs on elsewhere.
    Must("mdel" + tool + "::GONE.TXT");
    // GONE.TXT had 1500 bytes and this file has 5000, so the freed clusters cannot hold it, and
    // its chain has to jump over the files copied in between.
    copy(late, "::LATE.BIN");
    copy(hid, "::HID.SYS");
    copy(ro, "::RO.TXT");
    copy(deep, "::SUB/INNER/DEEP.TXT");
    Must("mattrib +h" + tool + "::HID.SYS");
    Must("mattrib +r" + tool + "::RO.TXT");
    Must("mlabel" + tool + "::Program");

    std::string error;
    std::shared_ptr<Medium> m = machine::OpenFatImage(dir.str() + "/a.img", true, &error);
    ASSERT_NE(m, nullptr) << error;
    std::string label;
    bool present = false;
    ASSERT_TRUE(m->GetLabel(&label, &present).ok());
    // The label was given in mixed case; it is expected in upper case, padded with spaces to the
    // 11 characters of its field.
    EXPECT_EQ(label, "PROGRAM    ");
    std::vector<DirEntry> root;
    ASSERT_TRUE(m->List({}, &root).ok());
    std::vector<std::string> names;
    for (const DirEntry& e : root) names.push_back(e.name);
    // The order is that of the directory slots. LATE.BIN stands second because it took the slot of
    // GONE.TXT, and neither the label nor the long-name entries may appear as files.
    EXPECT_EQ(names, (std::vector<std::string>{"ZETA.TXT", "LATE.BIN", "SUB", "BIG.BIN",
                                               "LONGFI~1.TXT", "HID.SYS", "RO.TXT"}));
    for (const DirEntry& e : root) {
      SCOPED_TRACE(e.name);
      // mmd had no host file to take a time from, so only the directory bit of SUB is checked.
      if (e.name == "SUB") {
        EXPECT_EQ(e.attr & machine::kAttrDirectory, machine::kAttrDirectory);
        continue;
      }
      EXPECT_EQ(e.date, kDate);
      EXPECT_EQ(e.time, kTime);
      uint8_t extra = e.name == "HID.SYS"  ? machine::kAttrHidden
                      : e.name == "RO.TXT" ? machine::kAttrReadOnly
                                           : 0;
      // The mask keeps the read-only, hidden, system, label and directory bits and leaves out the
      // archive bit, 0x20.
      EXPECT_EQ(e.attr & 0x1F, extra);
    }
    for (const HostFile* f : {&zeta, &late, &big, &lfn, &hid, &ro}) {
      SCOPED_TRACE(f->dos);
      std::string back;
      ASSERT_TRUE(fat_test::ReadFile(*m, {f->dos}, &back).ok());
      EXPECT_EQ(back, f->data);
    }
    std::string back;
    ASSERT_TRUE(fat_test::ReadFile(*m, {"SUB", "INNER", "DEEP.TXT"}, &back).ok());
    EXPECT_EQ(back, deep.data);
    // The "." and ".." entries that every FAT subdirectory holds must not be listed.
    EXPECT_EQ(fat_test::Names(*m, {"SUB"}), std::vector<std::string>{"INNER"});
  }
}

TEST(FatTools, ImagesMadeByMkfsReadCorrectly) {
  REQUIRE_TOOLS();
  // An image size in KB, further mkfs.fat options and the FAT width that must result. Sector
  // counts per cluster, hidden sectors and root sizes vary so that the layout has to be read from
  // the boot sector.
  struct Case {
    const char* kb;
    const char* options;
    unsigned bits;
  } cases[] = {
      {"360", "", 12},
      {"720", "", 12},
      {"1440", "", 12},
      {"10240", "-F 12 -h 63", 12},
      {"16384", "-F 16 -s 2", 16},
      {"65536", "-F 16 -s 4 -r 512", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kb);
    TempDir dir;
    dir.Write("f.txt", "from mkfs");
    // Long enough for a chain of hundreds of clusters on the smaller images, yet it still fits on
    // the 360 KB one.
    dir.Write("big.bin", Pattern(300000, 5));
    std::string img = Q(dir.str() + "/m.img");
    Must(std::string("mkfs.fat -C -n SETUP ") + c.options + " " + img + " " + c.kb + " >/dev/null");
    Must("mcopy -i " + img + " " + Q(dir.str() + "/f.txt") + " ::F.TXT");
    Must("mmd -i " + img + " ::SUB");
    Must("mcopy -i " + img + " " + Q(dir.str() + "/big.bin") + " ::SUB/BIG.BIN");
    std::string error;
    std::shared_ptr<Medium> m = machine::OpenFatImage(dir.str() + "/m.img", true, &error);
    ASSERT_NE(m, nullptr) << error;
    std::string label, back;
    bool present = false;
    ASSERT_TRUE(m->GetLabel(&label, &present).ok());
    EXPECT_EQ(label, "SETUP      ");
    ASSERT_TRUE(fat_test::ReadFile(*m, {"F.TXT"}, &back).ok());
    EXPECT_EQ(back, "from mkfs");
    ASSERT_TRUE(fat_test::ReadFile(*m, {"SUB", "BIG.BIN"}, &back).ok());
    EXPECT_EQ(back, Pattern(300000, 5));
    machine::DiskGeometry g;
    ASSERT_TRUE(m->Geometry(&g).ok());
    // The FAT width follows from the number of clusters alone. 16384 KB in clusters of 1 KB, for
    // example, gives about 16000 clusters, well past the FAT12 limit.
    EXPECT_EQ(g.totalClusters > machine::kMaxFat12Clusters, c.bits == 16) << g.totalClusters;
    // Free space is compared in bytes with what mtools works out by itself; the cast comes first
    // so that the whole product is computed in 64 bits.
    EXPECT_EQ(uint64_t(g.freeClusters) * g.sectorsPerCluster * g.bytesPerSector,
              MtoolsFreeBytes(img));
  }
}

// Opens an existing file for writing, adds data at its end, stamps it with the fixed time and
// closes it. The first step that fails ends the cycle, and its status is returned. With empty data
// the write of 0 bytes at the current size leaves the contents alone, so only the directory entry
// is touched.
Status AppendCycle(Medium& m, const machine::DosPath& path, const std::string& data) {
  std::unique_ptr<MediumFile> f;
  Status st = m.Open(path, true, &f);
  uint32_t put = 0;
  if (st.ok())
    st = f->Write(f->Size(), reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()),
                  &put);
  if (st.ok()) st = f->SetTime(kDate, kTime);
  return st.ok() ? f->Close() : st;
}

TEST(FatTools, ImagesWrittenHerePassFsckAndShowInMtools) {
  REQUIRE_TOOLS();
  // FAT16 volumes come from mkfs.fat; the floppies are made here.
  for (std::string format : {"360K", "720K", "1.2M", "1.44M", "FAT16"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    std::string path = dir.str() + "/t.img";
    std::string error;
    if (format == "FAT16")
      Must("mkfs.fat -C -F 16 -s 2 " + Q(path) + " 16384 >/dev/null");
    else
      ASSERT_TRUE(machine::CreateFatImage(path, fat_test::Format(format.c_str()),
                                          machine::HostClock(), &error))
          << error;
    ExpectClean(path);
    std::string log;
    {
      // The medium is held only within this block, so it is released before the tools open the
      // same image.
      std::shared_ptr<Medium> m = machine::OpenFatImage(path, false, &error);
      ASSERT_NE(m, nullptr) << error;
      ASSERT_TRUE(m->SetLabel("TARN1").ok());
      ASSERT_TRUE(m->MakeDir({"SUB"}).ok());
      ASSERT_TRUE(m->MakeDir({"SUB", "DEEP"}).ok());
      fat_test::WriteFile(*m, {"OLD.BIN"}, Pattern(20000, 1));
      fat_test::WriteFile(*m, {"README.TXT"}, "Read me.\r\n");
      // Together with DEEP, "." and "..", these files make 43 entries of 32 bytes, or 1376 bytes,
      // so SUB has to grow past its first cluster on each format.
      for (int i = 0; i < 40; ++i)
        fat_test::WriteFile(*m, {"SUB", "F" + std::to_string(i) + ".DAT"}, Pattern(300, i));
      fat_test::WriteFile(*m, {"SUB", "DEEP", "BIG.BIN"}, Pattern(100000, 7));
      // Rewritten shorter: its old clusters go back to the free pool.
      fat_test::WriteFile(*m, {"OLD.BIN"}, "short now");
      fat_test::WriteFile(*m, {"APPEND.LOG"}, "");
      for (int cycle = 0; cycle < 6; ++cycle) {
        // Each line has 8 + 700 = 708 characters, so later appends begin inside a cluster, and the
        // changing letter shows which cycle a misplaced part came from.
        std::string line = "cycle " + std::to_string(cycle) + " " + std::string(700, 'a' + cycle);
        ASSERT_TRUE(AppendCycle(*m, {"APPEND.LOG"}, line).ok());
        log += line;
      }
    }
    ExpectClean(path);
    std::string img = Q(path), out;
    ASSERT_EQ(RunTool("mlabel -s -i " + img + " ::", &out), 0) << out;
    EXPECT_NE(out.find("Volume label is TARN1"), std::string::npos) << out;
    ASSERT_EQ(RunTool("mtype -i " + img + " ::APPEND.LOG", &out), 0);
    EXPECT_EQ(out, log);
    ASSERT_EQ(RunTool("mtype -i " + img + " ::OLD.BIN", &out), 0);
    EXPECT_EQ(out, "short now");
    Must("mcopy -n -i " + img + " ::SUB/DEEP/BIG.BIN " + Q(dir.str() + "/big.out"));
    EXPECT_EQ(dir.Read("big.out"), Pattern(100000, 7));
    Must("mcopy -n -i " + img + " ::SUB/F39.DAT " + Q(dir.str() + "/f39.out"));
    EXPECT_EQ(dir.Read("f39.out"), Pattern(300, 39));
    ASSERT_EQ(RunTool("mdir -i " + img + " ::APPEND.LOG", &out), 0);
    // mdir prints the size, 4248 after six cycles, directly before the date, so one search checks
    // both. It shows no seconds.
    EXPECT_NE(out.find(std::to_string(log.size()) + " 1994-03-15  10:20"), std::string::npos)
        << out;
    ASSERT_EQ(RunTool("mdir -b -i " + img + " ::SUB", &out), 0);
    // 40 files and DEEP; the short listing leaves out "." and "..".
    EXPECT_EQ(Lines(out).size(), 41u) << out;
  }
}

// A directory of thousands of entries, grown cluster by cluster while its
// entries are looked up and added through the kept index, is what the tools
// read: a clean check, every name listed, each file's own bytes.
TEST(FatTools, ALargeDirectoryWrittenHereShowsWholeInMtools) {
  REQUIRE_TOOLS();
  TempDir dir;
  std::string path = dir.str() + "/big.img";
  Must("mkfs.fat -C -F 16 -s 2 " + Q(path) + " 16384 >/dev/null");
  std::string error;
  // With "." and ".." this makes 3002 entries of 32 bytes, 96064 in all, which fill 94 clusters of
  // 1024. They go into a subdirectory because a FAT16 root has a fixed size and cannot grow.
  constexpr int kFiles = 3000;
  {
    std::shared_ptr<Medium> m = machine::OpenFatImage(path, false, &error);
    ASSERT_NE(m, nullptr) << error;
    ASSERT_TRUE(m->MakeDir({"MANY"}).ok());
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "F" + std::to_string(i) + ".DAT";
      // Each file contains its own name, so an entry that points to another file's cluster shows
      // up when it is read.
      ASSERT_EQ(fat_test::WriteFile(*m, {"MANY", name}, name), name.size()) << name;
    }
  }
  ExpectClean(path);
  std::string img = Q(path), out;
  ASSERT_EQ(RunTool("mdir -b -i " + img + " ::MANY", &out), 0) << out;
  EXPECT_EQ(Lines(out).size(), size_t(kFiles)) << out.substr(0, 500);
  // The first, one from the middle and the last, as one tool run for each of the 3000 files would
  // be slow.
  for (int i : {0, 1234, kFiles - 1}) {
    std::string name = "F" + std::to_string(i) + ".DAT";
    ASSERT_EQ(RunTool("mtype -i " + img + " ::MANY/" + name, &out), 0) << out;
    EXPECT_EQ(out, name);
  }
}

// What the checker may find after a crash: lost clusters, a chain longer
// than its file, FAT copies half updated, a label not yet copied to the boot
// sector. Never a file owning free or shared clusters.
bool Harmless(const std::string& line) {
  // These are matched as prefixes, since numbers and names that vary follow some of them.
  static const char* const kKnown[] = {
      "fsck.fat ",
      "Leaving filesystem unchanged.",
      "FATs differ but appear to be intact.",
      "  Using first FAT.",
      "Reclaimed ",
      "  Truncating file to ",
      "There is no label in boot sector, but there is volume label 'TARN1' stored in root",
      "  Auto-copying volume label from root directory to boot sector.",
  };
  for (const char* known : kKnown)
    if (line.rfind(known, 0) == 0) return true;
  if (line[0] == '/' && line.find(' ') == std::string::npos) return true;  // a file's path
  // Only the form with ">" passes, where the chain goes on past the end of the file. A chain too
  // short for the size is reported without it and means lost data, so it is not accepted.
  if (line.rfind("  File size is ", 0) == 0)
    return line.find("cluster chain length is > ") != std::string::npos;
  // The closing summary, recognised by its middle and its end because it begins with the image's
  // path.
  return line.find(" files, ") != std::string::npos && line.size() > 9 &&
         line.compare(line.size() - 9, 9, " clusters") == 0;
}

// Stops the device after each of the writes a session makes in turn, and
// checks the checker can repair what is left without losing a closed file.
TEST(FatTools, ACrashAtAnyWriteLeavesARepairableImage) {
  REQUIRE_TOOLS();
  TempDir made;
  // The three bases are a FAT12 floppy, a plain FAT16 volume and a partitioned hard disk, so both
  // FAT widths and both ways of mounting go through the same session.
  Must("mkfs.fat -C -F 16 -s 2 " + Q(made.str() + "/16.img") + " 8192 >/dev/null");
  std::string fat16 = made.Read("16.img");
  std::string error;
  ASSERT_TRUE(
      machine::CreateHardDiskImage(made.str() + "/hd.img", 16 << 20, machine::HostClock(), &error))
      << error;
  std::string disk = made.Read("hd.img");
  struct Base {
    std::vector<uint8_t> image;
    size_t volumeStart;  // a partition's first byte on a hard disk
  } bases[] = {{machine::FormatImage(fat_test::Format("720K"), 1), 0},
               {std::vector<uint8_t>(fat16.begin(), fat16.end()), 0},
               {std::vector<uint8_t>(disk.begin(), disk.end()), 63 * 512}};
  for (const Base& b : bases) {
    SCOPED_TRACE(b.image.size());
    // A device of the image, mounted as the drive would be.
    auto mount = [&](std::vector<uint8_t> bytes, machine::MemoryDevice** raw) {
      // The device is handed over to the medium, so *raw may be used only while that medium is
      // alive.
      auto device = std::make_unique<machine::MemoryDevice>(std::move(bytes));
      *raw = device.get();
      std::string why;
      // A volume start of 0 stands for an image without a partition table, so the same field also
      // chooses how to open it.
      return b.volumeStart ? machine::OpenHardDisk(std::move(device), "crash.img", 0, &why, nullptr)
                           : machine::MountFatMedium(std::move(device), "crash.img", &why);
    };
    machine::MemoryDevice* baseDevice = nullptr;
    std::shared_ptr<Medium> base = mount(b.image, &baseDevice);
    ASSERT_NE(base, nullptr);
    const std::string keep = Pattern(5000, 11);
    // Written and closed before the session starts, so its contents must survive a stop at any
    // point.
    fat_test::WriteFile(*base, {"KEEP.BIN"}, keep);
    fat_test::WriteFile(*base, {"OLD.BIN"}, Pattern(8000, 12));
    // This is a copy, so each run below starts from the same bytes whatever the earlier ones
    // wrote.
    const std::vector<uint8_t> start = baseDevice->bytes();
    // A session that a crash stops part-way: each step may fail once writes stop.
    auto session = [](Medium& m) {
      m.SetLabel("TARN1").Ignore();
      m.MakeDir({"SUB"}).Ignore();
      std::unique_ptr<MediumFile> f;
      if (m.Create({"SUB", "A.BIN"}, 0, &f).ok()) {
        std::string data = Pattern(5000, 13);
        uint32_t put = 0;
        // Writes of 2000, 2000 and 1000 bytes, so the file grows in several steps and a stop can
        // fall between them.
        for (uint32_t at = 0; at < 5000; at += 2000)
          f->Write(at, reinterpret_cast<const uint8_t*>(data.data()) + at,
                   std::min<uint32_t>(2000, 5000 - at), &put)
              .Ignore();
        f->SetTime(kDate, kTime).Ignore();
        f->Close().Ignore();
      }
      // Replacing 8000 bytes with 3000 frees a chain and allocates a new one, which exposes the
      // order in which FAT and directory entry are updated.
      fat_test::WriteFile(m, {"OLD.BIN"}, Pattern(3000, 14));
      // Adds nothing but the new time, so the entry of the file that must survive is itself
      // rewritten during the session.
      AppendCycle(m, {"KEEP.BIN"}, "").Ignore();
    };
    machine::MemoryDevice* wholeDevice = nullptr;
    std::shared_ptr<Medium> whole = mount(start, &wholeDevice);
    // This run is not stopped; its number of writes tells how many stopping points the loop has to
    // try.
    session(*whole);
    const int writes = wholeDevice->writes();
    // A session that failed early would write next to nothing, and the loop below would then pass
    // without testing much.
    ASSERT_GT(writes, 10);

    TempDir dir;
    // Both ends count: 0 lets no write of the session through, and the full number leaves the
    // finished session.
    for (int stop = 0; stop <= writes; ++stop) {
      SCOPED_TRACE("writes let through: " + std::to_string(stop));
      machine::MemoryDevice* raw = nullptr;
      std::shared_ptr<Medium> m = mount(start, &raw);
      ASSERT_NE(m, nullptr);
      raw->FreezeAfter(stop);
      session(*m);
      std::string path = dir.str() + "/crash.img";
      // fsck.fat and mtype expect the volume at the start of the file, so for the hard disk
      // everything before the partition, 63 * 512 = 32256 bytes, is left out.
      dir.Write("crash.img",
                std::string(raw->bytes().begin() + long(b.volumeStart), raw->bytes().end()));
      std::string out;
      // The exit status is left unchecked, as harmless findings can make it nonzero as well; the
      // lines decide instead.
      RunTool("fsck.fat -n " + Q(path), &out);
      for (const std::string& line : Lines(out)) {
        EXPECT_TRUE(Harmless(line)) << line;
      }
      // fsck.fat exits with 0 when it found nothing and with 1 when it corrected what it found;
      // other values mean the repair did not work.
      int repaired = RunTool("fsck.fat -a " + Q(path), &out);
      EXPECT_TRUE(repaired == 0 || repaired == 1) << out;
      ExpectClean(path);
      std::string back;
      // Read after the repair, so this also catches a fix that made the image consistent by
      // cutting or dropping the file.
      ASSERT_EQ(RunTool("mtype -i " + Q(path) + " ::KEEP.BIN", &back), 0);
      EXPECT_EQ(back, keep);
    }
  }
}

}  // namespace
