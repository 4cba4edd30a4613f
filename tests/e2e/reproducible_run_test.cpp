// Installations with a fixed machine clock write the same bytes every time;
// another clock changes only the bytes that keep time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/clock.h"
#include "machine/little_endian.h"
#include "machine/media/fat_entries.h"
#include "machine/media/fat_layout.h"

namespace {

using testing_support::BinaryRun;
using testing_support::RunBinary;
using testing_support::TempDir;

constexpr const char* kClock = "1993-06-01 09:30:04";
constexpr const char* kEpochOfClock = "738927004";  // the same moment, as UTC
constexpr const char* kOtherClock = "2006-11-23 17:45:58";

// The one new 1.44M image in drive B: from the start holds the whole installation.
const std::vector<e2e::Step> kTwoDrives144M = {
    {"Welcome to the Tarnwell 3 Installation Program.", "", 0, "Enter"},
    {"Enter the destination drive and path for Tarnwell 3:", "", 0, e2e::kClearField},
    {"Enter the destination drive and path for Tarnwell 3:", "", 0, "\"B:\" Enter"},
    {"You must have blank, freshly formatted disk(s) available", "", 0, "Enter"},
    {"Place Printer Disk in drive A:", "A:", 2, "Enter"},
    {"Select Printer", "", 0, "Enter"},
    {"Would you like to select additional printers? (Y/N):", "", 0, "N"},
    {"Place Utilities Disk in drive A:", "A:", 3, "Enter"},
    {"Would you like these sample files copied? (Y/N):", "", 0, "Y"},
    {"Place Sample Disk in drive A:", "A:", 4, "Enter"},
    {"Would you like to view the README file? (Y/N):", "", 0, "N"},
};

// One floppy drive and two new 360K images, 5 and 6, sharing drive A: with the sources.
const std::vector<e2e::Step> kOneDrive360K = {
    {"Welcome to the Tarnwell 3 Installation Program.", "", 0, "Enter"},
    {"A:\\", "", 0, "Enter"},
    {"You must have blank, freshly formatted disk(s) available", "", 0, "Enter"},
    {"Put a new, formatted disk in drive A:", "A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", "A:", 1, "Enter"},
    {"Put a new, formatted disk in drive A:", "A:", 6, "Enter"},
    {"Place the Program Disk in drive A:", "A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 6, "Enter"},
    {"Place the Program Disk in drive A:", "A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 6, "Enter"},
    {"Place Printer Disk in drive A:", "A:", 2, "Enter"},
    {"Select Printer", "", 0, "Enter"},
    {"Would you like to select additional printers? (Y/N):", "", 0, "N"},
    {"Put the previous copy disk in drive A:", "A:", 6, "Enter"},
    {"Place Utilities Disk in drive A:", "A:", 3, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 6, "Enter"},
    {"Place the Utilities Disk in drive A:", "A:", 3, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 6, "Enter"},
    {"Would you like these sample files copied? (Y/N):", "", 0, "Y"},
    {"Place Sample Disk in drive A:", "A:", 4, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 6, "Enter"},
    {"Would you like to view the README file? (Y/N):", "", 0, "N"},
};

// Marks the bytes of a FAT image (its volume from byte start) that keep time:
// the boot sector's serial number and the time and date fields (creation,
// access, last write) of every directory entry, the label's included.
std::vector<bool> TimeBytes(const std::string& image, size_t start = 0) {
  std::vector<bool> mask(image.size(), false);
  const auto* b = reinterpret_cast<const uint8_t*>(image.data()) + start;
  machine::FatLayout layout;
  std::string why;
  if (!machine::ParseBootSector(b, image.size() - start, &layout, &why)) {
    ADD_FAILURE() << why;
    return mask;
  }
  auto mark = [&](uint64_t at) { mask[start + at] = true; };
  for (size_t i = 0x27; i < 0x2B; ++i) mark(i);
  uint64_t fatAt = layout.FatOffset(0);
  uint64_t fatBytes = uint64_t(layout.sectorsPerFat) * layout.bytesPerSector;
  machine::FatTable fat(std::vector<uint8_t>(b + fatAt, b + fatAt + fatBytes), layout.LastCluster(),
                        layout.bytesPerSector, layout.fatBits);
  std::vector<std::vector<uint64_t>> dirs;
  std::vector<uint64_t> root;
  for (uint32_t i = 0; i < layout.rootEntries; ++i)
    root.push_back(layout.RootOffset() + i * machine::kDirEntryBytes);
  dirs.push_back(root);
  while (!dirs.empty()) {
    std::vector<uint64_t> entries = std::move(dirs.back());
    dirs.pop_back();
    for (uint64_t at : entries) {
      machine::RawDirEntry e = machine::RawDirEntry::Decode(b + at);
      if (e.IsEnd()) break;
      if (e.IsDeleted()) continue;
      for (size_t k = 13; k < 20; ++k) mark(at + k);
      for (size_t k = 22; k < 26; ++k) mark(at + k);
      if (!(e.attr & machine::kAttrDirectory) || e.IsDotEntry()) continue;
      std::vector<uint64_t> sub;
      for (uint32_t c : machine::ReadChain(fat, e.cluster).clusters)
        for (uint32_t i = 0; i < layout.ClusterBytes() / machine::kDirEntryBytes; ++i)
          sub.push_back(layout.ClusterOffset(c) + i * machine::kDirEntryBytes);
      dirs.push_back(sub);
    }
  }
  return mask;
}

// a and b differ, and only in bytes that keep time.
::testing::AssertionResult DifferOnlyInTime(const std::string& a, const std::string& b,
                                            size_t start = 0) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "the sizes differ";
  if (a == b) return ::testing::AssertionFailure() << "the images are the same";
  std::vector<bool> mask = TimeBytes(a, start);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !mask[i])
      return ::testing::AssertionFailure() << "byte " << i << " differs and keeps no time";
  return ::testing::AssertionSuccess();
}

// The first directory entry of the root that is the volume label.
machine::RawDirEntry LabelEntry(const std::string& image) {
  const auto* b = reinterpret_cast<const uint8_t*>(image.data());
  machine::FatLayout layout;
  std::string why;
  EXPECT_TRUE(machine::ParseBootSector(b, image.size(), &layout, &why)) << why;
  for (uint32_t i = 0; i < layout.rootEntries; ++i) {
    machine::RawDirEntry e =
        machine::RawDirEntry::Decode(b + layout.RootOffset() + i * machine::kDirEntryBytes);
    if (e.IsEnd()) break;
    if (e.IsLabel()) return e;
  }
  ADD_FAILURE() << "no label";
  return {};
}

// How a run is given its clock.
struct ClockSetting {
  const char* option;  // --clock, or null
  const char* epoch;   // SOURCE_DATE_EPOCH, or null
};

class EpochVariable {
 public:
  explicit EpochVariable(const char* value) {
    if (value)
      ::setenv("SOURCE_DATE_EPOCH", value, 1);
    else
      ::unsetenv("SOURCE_DATE_EPOCH");
  }
  ~EpochVariable() { ::unsetenv("SOURCE_DATE_EPOCH"); }
};

struct Layout {
  const char* name;
  const std::vector<e2e::Step>* steps;
  const char* drive;  // of the new images
  std::vector<const char*> images;
};

const Layout kLayouts[] = {
    {"TwoDrives360K",
     &e2e::kTwoDrives360K,
     "-B",
     {"dest1.img,new,format=360K", "dest2.img,new,format=360K", "dest3.img,new,format=360K"}},
    {"OneDrive144M", &e2e::kOneDrive144M, "-A", {"dest1.img,new", "dest2.img,new"}},
    {"TwoDrives144M", &kTwoDrives144M, "-B", {"dest1.img,new"}},
    {"OneDrive360K",
     &kOneDrive360K,
     "-A",
     {"dest1.img,new,format=360K", "dest2.img,new,format=360K"}},
};

class Reproducible : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void SetUp() override {
    demo = work.str() + "/demo";
    ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  }

  // One installation into a directory of its own; the destination images' bytes.
  std::vector<std::string> Install(const std::string& name, ClockSetting clock) {
    const auto& [layoutIndex, automatic] = GetParam();
    const Layout& layout = kLayouts[layoutIndex];
    std::string dir = work.Sub(name);
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    for (const char* image : layout.images)
      args.insert(args.end(), {layout.drive, dir + "/" + image});
    if (automatic) args.push_back("--auto-disks");
    if (clock.option) args.insert(args.end(), {"--clock", clock.option});
    EpochVariable epoch(clock.epoch);
    BinaryRun run = RunBinary(work, args, e2e::StepScript(*layout.steps, !automatic));
    EXPECT_TRUE(e2e::EndedWith(run, 0)) << name;
    std::vector<std::string> bytes;
    for (const char* image : layout.images) {
      std::string file(image);
      bytes.push_back(e2e::ReadFile(dir + "/" + file.substr(0, file.find(','))));
    }
    return bytes;
  }

  TempDir work;
  std::string demo;
};

TEST_P(Reproducible, TheSameClockWritesTheSameImages) {
  std::vector<std::string> first = Install("first", {kClock, nullptr});
  std::vector<std::string> second = Install("second", {kClock, nullptr});
  // The epoch variable stands in for the option; the option wins over it.
  std::vector<std::string> byEpoch = Install("epoch", {nullptr, kEpochOfClock});
  std::vector<std::string> bothGiven = Install("both", {kClock, "1000000000"});
  std::vector<std::string> other = Install("other", {kOtherClock, nullptr});
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    EXPECT_TRUE(first[i] == second[i]);
    EXPECT_TRUE(first[i] == byEpoch[i]);
    EXPECT_TRUE(first[i] == bothGiven[i]);
    EXPECT_TRUE(DifferOnlyInTime(first[i], other[i]));
  }

  // The serial number is made as DOS makes it from the date and time, and the
  // label of the first disk written is dated by the clock.
  machine::ClockTime moment = *machine::ParseClockText(kClock);
  EXPECT_EQ(machine::Le32(reinterpret_cast<const uint8_t*>(first[0].data()) + 0x27),
            machine::VolumeSerialAt(moment));
  uint16_t date = 0, time = 0;
  machine::PackDosStamp(moment, &date, &time);
  machine::RawDirEntry label = LabelEntry(first[0]);
  EXPECT_EQ(label.date, date);
  EXPECT_EQ(label.time, time);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Reproducible,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(kLayouts[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "AutoDisks" : "Inserts");
                         });

// Onto a new partitioned hard-disk image as drive C:.
TEST(ReproducibleHardDiskImage, TheSameClockWritesTheSameImage) {
  TempDir work;
  std::string demo = work.str() + "/demo";
  ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  auto install = [&](const std::string& name, ClockSetting clock) {
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    std::string image = work.str() + "/" + name + ".img";
    args.insert(args.end(), {"-C", image + ",new,size=4M"});
    if (clock.option) args.insert(args.end(), {"--clock", clock.option});
    EpochVariable epoch(clock.epoch);
    EXPECT_TRUE(e2e::EndedWith(RunBinary(work, args, e2e::kDemoOntoC), 0)) << name;
    return e2e::ReadFile(image);
  };
  std::string first = install("first", {kClock, nullptr});
  ASSERT_GT(first.size(), 512u);
  EXPECT_TRUE(first == install("second", {kClock, nullptr}));
  EXPECT_TRUE(first == install("epoch", {nullptr, kEpochOfClock}));
  // The partition's first sector, from the partition table's first entry.
  size_t start =
      size_t(machine::Le32(reinterpret_cast<const uint8_t*>(first.data()) + 0x1C6)) * 512;
  EXPECT_TRUE(DifferOnlyInTime(first, install("other", {kOtherClock, nullptr}), start));
}

// Onto a host directory as drive C: the DOS-visible dates of everything made,
// directories included, follow the clock too.
TEST(ReproducibleHostDirectory, TheSameClockGivesTheSameTree) {
  TempDir work;
  std::string demo = work.str() + "/demo";
  ASSERT_TRUE(e2e::WriteDemoDisks(demo)) << "tarn_demo is not built beside tarninst";
  const std::string keys = e2e::kDemoOntoC;
  auto install = [&](const std::string& name, const char* clock) {
    std::vector<std::string> args = e2e::DemoSourceArgs(demo);
    std::string c = work.Sub(name);
    args.insert(args.end(), {"-C", c, "--clock", clock});
    EXPECT_TRUE(e2e::EndedWith(RunBinary(work, args, keys), 0));
    return e2e::TreeDigest(c);
  };
  std::string first = install("c1", kClock);
  EXPECT_EQ(first, install("c2", kClock));
  EXPECT_NE(first, install("c3", kOtherClock));
  // The directories the installation made carry the clock's time.
  std::time_t made = e2e::LocalStamp(1993, 6, 1, 9, 30, 4);
  EXPECT_NE(first.find("TARN3 dir " + std::to_string(int64_t(made) * 1000000000)),
            std::string::npos)
      << first;
}

}  // namespace
