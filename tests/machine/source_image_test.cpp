// Source images of the kinds collections hand out: compressed, ImageDisk and
// early disks without a parameter block, all opened write-protected.
#include "machine/media/source_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machine/config.h"
#include "machine/media/imd_image.h"
#include "machine/media/media_run.h"
#include "machine/media/open_medium.h"
#include "support/image_files.h"
#include "support/test_machine.h"
#include "tests/machine/fat_test_util.h"

namespace {

using machine::Critical;
using machine::Medium;
using machine::MediumArg;
using testing_support::TempDir;

// A floppy of the format holding README.TXT and SUB\DATA.BIN.
std::string DiskOf(const char* format) {
  fat_test::MemoryMedium m = fat_test::Fresh(format);
  EXPECT_TRUE(m.medium->MakeDir({"SUB"}).ok());
  fat_test::WriteFile(*m.medium, {"README.TXT"}, "Read me.\r\n");
  fat_test::WriteFile(*m.medium, {"SUB", "DATA.BIN"}, fat_test::Pattern(30000, 9));
  return std::string(m.device->bytes().begin(), m.device->bytes().end());
}

// The same disk as DOS 1 wrote it: no parameter block in its boot sector.
std::string WithoutBpb(std::string disk) {
  std::memset(disk.data() + 3, 0, 0x3E - 3);
  return disk;
}

std::shared_ptr<Medium> Open(const std::string& path, std::string* error) {
  MediumArg arg;
  arg.path = path;
  return machine::OpenFloppyMedium(arg, std::make_shared<machine::MediaRun>(), error);
}

void ExpectTheDisk(Medium& m) {
  std::string back;
  ASSERT_TRUE(fat_test::ReadFile(m, {"README.TXT"}, &back).ok());
  EXPECT_EQ(back, "Read me.\r\n");
  ASSERT_TRUE(fat_test::ReadFile(m, {"SUB", "DATA.BIN"}, &back).ok());
  EXPECT_EQ(back, fat_test::Pattern(30000, 9));
}

TEST(SourceImage, EveryKindOpensWriteProtectedAndStaysUnchanged) {
  const std::string disk360 = DiskOf("360K");
  const std::string disk160 = DiskOf("160K");
  struct Case {
    const char* name;
    std::string file;
    std::string open;  // suffix of the medium path
    bool writable;
  } cases[] = {
      {"raw image", disk360, "", true},
      {"gzip", testing_support::GzipOf(disk360), "", false},
      {"zip of one", testing_support::ZipOf({{"DISK1.IMG", disk360}}), "", false},
      {"zip of one image and notes",
       testing_support::ZipOf({{"README.TXT", "about the disk"}, {"DISK1.IMG", disk360}}), "",
       false},
      {"zip member named",
       testing_support::ZipOf({{"A.IMG", DiskOf("720K")}, {"disks/B.IMG", disk360}}),
       ":disks/B.IMG", false},
      {"ImageDisk 360K", testing_support::ImdOf(disk360, 9, 2), "", false},
      {"ImageDisk in a zip",
       testing_support::ZipOf({{"D.IMD", testing_support::ImdOf(disk360, 9, 2)}}), "", false},
      {"160K without BPB", WithoutBpb(disk160), "", false},
      {"180K without BPB", WithoutBpb(DiskOf("180K")), "", false},
      {"320K without BPB", WithoutBpb(DiskOf("320K")), "", false},
      {"360K without BPB, gzipped", testing_support::GzipOf(WithoutBpb(disk360)), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A name that says nothing: the kind comes from the bytes.
    dir.Write("disk.bin", c.file);
    std::string error;
    std::shared_ptr<Medium> m = Open(dir.str() + "/disk.bin" + c.open, &error);
    ASSERT_NE(m, nullptr) << error;
    ExpectTheDisk(*m);
    EXPECT_EQ(m->WriteProtected(), !c.writable);
    if (!c.writable) {
      std::unique_ptr<machine::MediumFile> f;
      machine::Status st = m->Create({"NEW.TXT"}, 0, &f);
      EXPECT_EQ(st.critical, machine::Status::Hard(Critical::kWriteProtected).critical);
      EXPECT_EQ(m->MakeDir({"NEW"}).critical, st.critical);
    }
    EXPECT_EQ(dir.Read("disk.bin"), c.file);
  }
}

TEST(SourceImage, FilesHoldingNoImageSaySo) {
  const std::string disk = DiskOf("360K");
  std::string imd = testing_support::ImdOf(disk, 9, 2);
  struct Case {
    const char* name;
    std::string file;
    std::string open;
    const char* message;
  } cases[] = {
      {"gzip of text", testing_support::GzipOf("just some words"), "", "holds no disk image"},
      {"zip of text", testing_support::ZipOf({{"A.TXT", "words"}}), "", "holds no disk image"},
      {"zip of two texts", testing_support::ZipOf({{"A.TXT", "a"}, {"B.TXT", "b"}}), "",
       "holds no disk image"},
      {"zip of two images", testing_support::ZipOf({{"A.IMG", disk}, {"B.IMG", disk}}), "",
       "NAME.zip:MEMBER"},
      {"zip without the member", testing_support::ZipOf({{"A.IMG", disk}}), ":C.IMG",
       "no member C.IMG"},
      {"member of a file that is no zip", disk, ":A.IMG", "not a zip archive"},
      {"gzip cut short", testing_support::GzipOf(disk).substr(0, 3000), "", "gzip"},
      {"gzip larger than a floppy", testing_support::GzipOf(std::string(9 << 20, 'x')), "",
       "more than a floppy"},
      {"ImageDisk cut short", imd.substr(0, imd.size() - 100), "", "breaks off"},
      {"ImageDisk without comment end", "IMD 1.18: no end", "", "comment"},
      {"early disk of the wrong size", WithoutBpb(disk).substr(0, 300 * 1024), "",
       "bytes per sector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("disk.bin", c.file);
    std::string error;
    EXPECT_EQ(Open(dir.str() + "/disk.bin" + c.open, &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("disk.bin"), std::string::npos) << error;
  }
}

TEST(ImdImage, SectorsLandByTheirNumbersWhateverTheirOrder) {
  std::string raw(320 * 512, '\0');
  for (size_t i = 0; i < raw.size(); i += 512) raw[i] = char(i / 512);
  raw.replace(5 * 512, 512, std::string(512, 'z'));
  std::string imd = testing_support::ImdOf(raw, 8, 1);
  std::vector<uint8_t> out;
  std::string why;
  ASSERT_TRUE(machine::UnpackImd(reinterpret_cast<const uint8_t*>(imd.data()), imd.size(), 1 << 20,
                                 &out, &why))
      << why;
  EXPECT_EQ(std::string(out.begin(), out.end()), raw);
  EXPECT_FALSE(machine::UnpackImd(reinterpret_cast<const uint8_t*>(imd.data()), imd.size(),
                                  100 * 512, &out, &why));
}

}  // namespace
