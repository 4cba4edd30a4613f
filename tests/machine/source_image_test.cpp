// Source images of the kinds collections hand out: compressed, ImageDisk and
// early disks without a parameter block, all opened write-protected; and
// files that are no floppy image, named for what they are.
#include "machine/media/source_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machine/config.h"
#include "machine/media/compressed_image.h"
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
  // The disk is built in memory and its raw bytes are returned, so each test can wrap the same
  // image in another kind of file.
  fat_test::MemoryMedium m = fat_test::Fresh(format);
  EXPECT_TRUE(m.medium->MakeDir({"SUB"}).ok());
  fat_test::WriteFile(*m.medium, {"README.TXT"}, "Read me.\r\n");
  // SUB has to exist before this write. The 30000 bytes fill many clusters, so reading them back
  // follows a long chain through the FAT and would show a wrong geometry.
  fat_test::WriteFile(*m.medium, {"SUB", "DATA.BIN"}, fat_test::Pattern(30000, 9));
  return std::string(m.device->bytes().begin(), m.device->bytes().end());
}

// The same disk as DOS 1 wrote it: no parameter block in its boot sector.
std::string WithoutBpb(std::string disk) {
  // Clears the 59 bytes from offset 3 to 3Dh, which hold the maker's name and the parameter block.
  // The jump in front of them and the boot code from 3Eh on stay as they were.
  std::memset(disk.data() + 3, 0, 0x3E - 3);
  return disk;
}

// The disk gzipped in two members one after the other, as concatenated files are.
std::string GzipInTwoMembers(const std::string& disk) {
  // A reader that stops at the end of the first member would get just 100000 of the 368640 bytes
  // of a 360K disk.
  return testing_support::GzipOf(disk.substr(0, 100000)) +
         testing_support::GzipOf(disk.substr(100000));
}

// The path may end in ":MEMBER" to pick a file of an archive. A null result means refusal, with
// the reason in *error.
std::shared_ptr<Medium> Open(const std::string& path, std::string* error) {
  MediumArg arg;
  arg.path = path;
  return machine::OpenFloppyMedium(arg, std::make_shared<machine::MediaRun>(), error);
}

// A failed ASSERT leaves this helper alone, not the test that called it, so the caller goes on
// with its next check.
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
      {"gzip of two members", GzipInTwoMembers(disk360), "", false},
      {"gzip padded with zeros", testing_support::GzipOf(disk360) + std::string(512, '\0'), "",
       false},
      {"xz", testing_support::CompressedOf("xz", disk360), "", false},
      {"bzip2", testing_support::CompressedOf("bzip2", disk360), "", false},
      {"lzma", testing_support::CompressedOf("lzma", disk360), "", false},
      {"zstd", testing_support::CompressedOf("zstd", disk360), "", false},
      {"7-Zip of one", testing_support::SevenZipOf({{"DISK1.IMG", disk360}}), "", false},
      {"7-Zip member named",
       testing_support::SevenZipOf({{"A.IMG", DiskOf("720K")}, {"B.IMG", disk360}}), ":B.IMG",
       false},
      {"zip member with colons in its name",
       testing_support::ZipOf({{"A.IMG", DiskOf("720K")}, {"disk:2:b.img", disk360}}),
       ":disk:2:b.img", false},
  };
  // Each kind must open, give back both files, have the expected write protection and leave the
  // file on the host as it was. The raw image is the one kind that stays writable.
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
      // Both ways of adding an entry must fail with the hard error for a write-protected disk, as
      // a program would see it from a real drive.
      EXPECT_EQ(st.critical, machine::Status::Hard(Critical::kWriteProtected).critical);
      EXPECT_EQ(m->MakeDir({"NEW"}).critical, st.critical);
    }
    // Compared for the writable raw image too: opening and reading it must not change a byte.
    EXPECT_EQ(dir.Read("disk.bin"), c.file);
  }
}

// A flipped bit in the gzip trailer's CRC-32 (or length): the data unpacks,
// the check fails.
std::string FlipBit(std::string bytes, size_t fromEnd) {
  // The distance counts the last byte as 1. A gzip trailer is four bytes of CRC-32 and then four
  // of length, so 7 hits the second byte of the CRC and 3 the second byte of the length.
  bytes[bytes.size() - fromEnd] ^= 0x10;
  return bytes;
}

// A zip of two images whose first member's deflated data is overwritten.
std::string ZipWithDamagedFirstMember(const std::string& disk) {
  std::string zip = testing_support::ZipOf({{"A.IMG", disk}, {"B.IMG", disk}});
  // A local zip header has 30 fixed bytes, then the name and the extra field, whose little-endian
  // lengths are at offsets 26 and 28. With the name "A.IMG" and no extra field the data would
  // start at 35. The casts keep a byte above 7Fh from turning negative where char is signed.
  size_t data = 30 + size_t(uint8_t(zip[26]) | uint8_t(zip[27]) << 8) +
                size_t(uint8_t(zip[28]) | uint8_t(zip[29]) << 8);
  // As many bytes go in as come out, so no offset in the archive moves and B.IMG can still be
  // found and unpacked.
  zip.replace(data + 50, 40, std::string(40, '\xFF'));
  return zip;
}

TEST(SourceImage, FilesHoldingNoImageOrFailingTheirChecksSaySo) {
  const std::string disk = DiskOf("360K");
  std::string imd = testing_support::ImdOf(disk, 9, 2);
  const std::string gzip = testing_support::GzipOf(disk);
  // An ImageDisk file of 5 MB of sectors: in a zip, with what it unpacks to,
  // more than one medium may take.
  std::string bigImd = testing_support::ImdOf(fat_test::Pattern(170 * 63 * 512, 3), 63, 2);
  const std::string damaged = ZipWithDamagedFirstMember(disk);
  struct Case {
    const char* name;
    std::string file;
    std::string open;
    const char* message;
  } cases[] = {
      {"gzip of text", testing_support::GzipOf("just some words"), "",
       "compressed file that holds no disk image: it is a text file"},
      {"zip of text", testing_support::ZipOf({{"A.TXT", "words"}}), "", "holds no disk image"},
      {"zip of two texts", testing_support::ZipOf({{"A.TXT", "a"}, {"B.TXT", "b"}}), "",
       "holds no disk image"},
      {"empty zip", testing_support::ZipOf({}), "", "holds no disk image"},
      {"zip of two images", testing_support::ZipOf({{"A.IMG", disk}, {"B.IMG", disk}}), "",
       "NAME.zip:MEMBER"},
      {"7-Zip of two images", testing_support::SevenZipOf({{"A.IMG", disk}, {"B.IMG", disk}}), "",
       "NAME.7z:MEMBER"},
      {"zip without the member", testing_support::ZipOf({{"A.IMG", disk}}), ":C.IMG",
       "no member C.IMG"},
      {"member of a file that is no zip", disk, ":A.IMG", "not a zip or 7-Zip archive"},
      {"gzip cut short", gzip.substr(0, 3000), "", "breaks off"},
      {"gzip without its trailer", gzip.substr(0, gzip.size() - 8), "",
       "gzip file, but it breaks off"},
      {"gzip whose CRC-32 has a flipped bit", FlipBit(gzip, 7), "",
       "gzip file, but it is damaged: its CRC-32 does not match its data"},
      {"gzip whose length has a flipped bit", FlipBit(gzip, 3), "",
       "its length does not match its data"},
      {"gzip with other bytes after it", gzip + "junk", "",
       "other bytes after its compressed data"},
      {"gzip larger than a floppy", testing_support::GzipOf(std::string(9 << 20, 'x')), "",
       "more than a floppy holds"},
      {"xz larger than a floppy", testing_support::CompressedOf("xz", std::string(9 << 20, 'x')),
       "", "more than a floppy holds"},
      {"zip member larger than a floppy", testing_support::RepeatedZip(2, std::string(9 << 20, 0)),
       ":1", "more than a floppy holds"},
      {"ImageDisk in a zip unpacking past the bound", testing_support::ZipOf({{"B.IMD", bigImd}}),
       "", "more than a floppy holds"},
      {"zip member whose data is damaged", damaged, ":A.IMG", "zip file, but it is damaged"},
      {"ImageDisk cut short", imd.substr(0, imd.size() - 100), "", "breaks off"},
      {"ImageDisk without comment end", "IMD 1.18: no end", "", "comment"},
      {"early disk of the wrong size", WithoutBpb(disk).substr(0, 300 * 1024), "",
       "bytes per sector"},
  };
  // Each message is matched in part, and the error must also name the file, so that a user with
  // several disks knows which one was refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("disk.bin", c.file);
    std::string error;
    EXPECT_EQ(Open(dir.str() + "/disk.bin" + c.open, &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("disk.bin"), std::string::npos) << error;
  }
  // Only the member in use is unpacked: the damaged one is never read.
  TempDir dir;
  dir.Write("damaged.zip", damaged);
  std::string error;
  // Uses the same archive whose A.IMG was refused above.
  std::shared_ptr<Medium> m = Open(dir.str() + "/damaged.zip:B.IMG", &error);
  ASSERT_NE(m, nullptr) << error;
  ExpectTheDisk(*m);
}

// Every single flipped bit of a compressed image with a check of its own is
// refused, or leaves bytes the check cannot see (a name, a time) and unpacks
// to the very image.
TEST(SourceImage, NoFlippedBitUnpacksToOtherBytes) {
  // Little is written to the disk so that it packs small: the loop below writes and unpacks a
  // whole file for each byte of the compressed one.
  fat_test::MemoryMedium m = fat_test::Fresh("160K");
  fat_test::WriteFile(*m.medium, {"README.TXT"}, "Read me.\r\n");
  fat_test::WriteFile(*m.medium, {"DATA.BIN"}, fat_test::Pattern(200, 9));
  const std::string disk(m.device->bytes().begin(), m.device->bytes().end());
  struct Case {
    const char* name;
    machine::FileKind kind;
    std::string file;
  } cases[] = {
      {"gzip", machine::FileKind::kGzip, testing_support::GzipOf(disk)},
      {"zip", machine::FileKind::kZip, testing_support::ZipOf({{"A.IMG", disk}})},
      {"xz", machine::FileKind::kXz, testing_support::CompressedOf("xz", disk)},
      {"bzip2", machine::FileKind::kBzip2, testing_support::CompressedOf("bzip2", disk)},
      {"7-Zip", machine::FileKind::kSevenZip, testing_support::SevenZipOf({{"A.IMG", disk}})},
  };
  TempDir dir;
  const std::string path = dir.str() + "/flipped";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int refused = 0;
    for (size_t i = 0; i < c.file.size(); ++i) {
      std::string flipped = c.file;
      // One bit is flipped per byte, and its place moves along with the index: byte 10 gets bit 2
      // (mask 04h), byte 15 bit 7. Over the file all eight places are tried.
      flipped[i] ^= char(1 << (i % 8));
      dir.Write("flipped", flipped);
      // Budget, output and reason start anew for each flip, so nothing of one attempt reaches the
      // next.
      machine::UnpackBudget budget;
      std::vector<uint8_t> out;
      std::string why;
      // The kind is handed in rather than found from the bytes, so a flip in the signature reaches
      // the unpacker as well.
      if (!machine::UnpackCompressed(path, c.kind, "", &budget, &out, &why)) {
        EXPECT_FALSE(why.empty());
        ++refused;
        continue;
      }
      // Comparing to a bool keeps a failure from printing two whole disk images; the byte index is
      // enough to repeat it.
      EXPECT_TRUE(std::string(out.begin(), out.end()) == disk) << "bit flipped in byte " << i;
    }
    // Guards against a check that has stopped working: if flips in more than half of the bytes
    // were not refused, the comparison above could pass for the wrong reason.
    EXPECT_GT(refused, int(c.file.size()) / 2);
  }
}

// A zip of 600 members of 8 MB of zeros: choosing among them reads only the
// first kilobyte of each, and a member named is at most what a medium may
// unpack.
TEST(SourceImage, AZipBombIsRefusedWithoutUnpackingIt) {
  TempDir dir;
  dir.Write("bomb.zip", testing_support::RepeatedZip(600, std::string(8 << 20, '\0')));
  std::string error;
  // Unpacked in full, the members would come to 600 times 8 MB, about 5 GB. No first kilobyte
  // looks like a disk, so none is chosen.
  EXPECT_EQ(Open(dir.str() + "/bomb.zip", &error), nullptr);
  EXPECT_NE(error.find("bomb.zip is a zip file, but it holds no disk image"), std::string::npos)
      << error;
  // Naming a member skips the choice. Its 8 MB are still within the bound that the 9 MB files
  // above exceed, so the refusal is about the contents and not the size.
  EXPECT_EQ(Open(dir.str() + "/bomb.zip:599", &error), nullptr);
  EXPECT_NE(error.find("bomb.zip:599 is a compressed file that holds no disk image"),
            std::string::npos)
      << error;
}

// What a file is, when it is no floppy image or no hard-disk image.
TEST(SourceImage, OtherFilesAreNamedForWhatTheyAre) {
  std::string iso(40000, '\0');
  // The first volume descriptor of a CD-ROM is in sector 16, at 16 * 2048 = 8000h: type 1,
  // "CD001", version 1. The literal is split because C, D and the digits would otherwise be read
  // as part of the hex escape. The 40000 bytes leave room for that whole sector.
  iso.replace(0x8000, 7,
              "\x01"
              "CD001\x01");
  std::string partitioned(512, '\0');
  // The partition table starts at 1BEh. In its first entry byte 4 is the type, 06h for FAT16, and
  // byte 12 the low byte of the sector count, here 64. With 55h AAh at the end, the sector reads
  // as a partitioned disk's.
  partitioned[0x1BE + 4] = 0x06;
  partitioned[0x1BE + 12] = 0x40;
  partitioned[510] = 0x55;
  partitioned[511] = char(0xAA);
  const std::string disk = DiskOf("360K");
  struct Case {
    const char* name;
    std::string file;
    bool fixed;
    const char* message;
  } cases[] = {
      {"empty file", "", false, "is an empty file, not a floppy image"},
      {"text", "[settings]\r\ncolour=blue\r\n", false, "is a text file, not a floppy image"},
      {"ISO 9660", iso, false, "is an ISO 9660 (CD-ROM) image, not a floppy image"},
      {"hard disk as a floppy", partitioned + std::string(1 << 20, '\0'), false,
       "is a partitioned hard-disk image, not a floppy image: give it as a fixed disk, with -C"},
      {"empty fixed disk", "", true, "is an empty file, not a hard-disk image"},
      {"text as a fixed disk", "hello\n", true, "is a text file, not a hard-disk image"},
      {"gzip as a fixed disk", testing_support::GzipOf(disk), true,
       "is a gzip file, not a hard-disk image: a fixed disk is a raw image, unpack it first"},
      {"ImageDisk as a fixed disk", testing_support::ImdOf(disk, 9, 2), true,
       "is an ImageDisk floppy image, not a hard-disk image: give it as a floppy, with -A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("what.img", c.file);
    MediumArg arg;
    arg.path = dir.str() + "/what.img";
    std::string error;
    EXPECT_EQ(c.fixed
                  ? machine::OpenFixedMedium(arg, std::make_shared<machine::MediaRun>(), &error)
                  : machine::OpenFloppyMedium(arg, std::make_shared<machine::MediaRun>(), &error),
              nullptr);
    // Putting the file name in front of the message pins the wording that follows it directly, not
    // just a phrase somewhere in the error.
    EXPECT_NE(error.find("what.img " + std::string(c.message)), std::string::npos) << error;
  }
}

// label= names a directory medium's label: an image, or a member of an
// archive, has its own.
TEST(SourceImage, LabelOfAnImageOrMemberIsRefused) {
  // The same image is given plain and as an archive member, since both carry a label of their own
  // that label= must not replace.
  TempDir dir;
  const std::string disk = DiskOf("360K");
  dir.Write("disk.img", disk);
  dir.Write("disks.zip", testing_support::ZipOf({{"A.IMG", disk}}));
  for (const char* name : {"disk.img", "disks.zip:A.IMG"}) {
    SCOPED_TRACE(name);
    MediumArg arg;
    arg.path = dir.str() + "/" + name;
    arg.label = "PROGRAM";
    std::string error;
    EXPECT_EQ(machine::OpenFloppyMedium(arg, std::make_shared<machine::MediaRun>(), &error),
              nullptr);
    EXPECT_NE(error.find("label= names the label of a directory medium"), std::string::npos)
        << error;
  }
}

TEST(ImdImage, SectorsLandByTheirNumbersWhateverTheirOrder) {
  // 320 sectors of 512 bytes make 163840, a 160K disk of one side with 40 tracks of 8 sectors.
  std::string raw(320 * 512, '\0');
  // Each sector begins with the low byte of its own number: sector 9, at offset 4608, begins with
  // 09h. Sectors swapped within a track would therefore show in the comparison.
  for (size_t i = 0; i < raw.size(); i += 512) raw[i] = char(i / 512);
  // Sector 5 holds one value throughout, the kind of sector an ImageDisk file can store as a
  // single byte instead of 512.
  raw.replace(5 * 512, 512, std::string(512, 'z'));
  std::string imd = testing_support::ImdOf(raw, 8, 1);
  std::vector<uint8_t> out;
  std::string why;
  ASSERT_TRUE(machine::UnpackImd(reinterpret_cast<const uint8_t*>(imd.data()), imd.size(), 1 << 20,
                                 &out, &why))
      << why;
  EXPECT_EQ(std::string(out.begin(), out.end()), raw);
  // The same file is refused when the bound, 51200 bytes here, is below the 163840 it unpacks to.
  EXPECT_FALSE(machine::UnpackImd(reinterpret_cast<const uint8_t*>(imd.data()), imd.size(),
                                  100 * 512, &out, &why));
}

}  // namespace
