/*
 * Checks FAT images as files on the host: creating them, recognising them, mounting them and what
 * a mount does to their bytes. Each test makes its image in a temporary directory of its own,
 * works on it through the Medium interface, then looks at the host file or mounts it a second
 * time. The images come from CreateFatImage, and the expected geometry from the same format table
 * it is given. File contents, the modification time and the host's permission bits all serve as
 * evidence.
 */
#include "machine/media/fat_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "machine/media/fat_layout.h"
#include "support/test_machine.h"
#include "tests/machine/fat_test_util.h"

namespace {

using machine::Critical;
using machine::Medium;
using machine::MediumFile;
using machine::Status;
using testing_support::TempDir;

// Returns null after recording a failure, because a function with a result cannot use ASSERT. A
// caller that passes a bad path therefore goes on with a null pointer unless it checks.
std::shared_ptr<Medium> Open(const std::string& path, bool readOnly = false) {
  std::string error;
  std::shared_ptr<Medium> m = machine::OpenFatImage(path, readOnly, &error);
  EXPECT_NE(m, nullptr) << error;
  return m;
}

// Read from the host and not through the medium, so it shows whether the image file itself was
// written.
struct timespec MTime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim;
}

TEST(FatImage, NewImagesReportTheirFormat) {
  TempDir dir;
  for (const machine::FloppyFormat& f : machine::kFloppyFormats) {
    SCOPED_TRACE(std::string(f.name));
    std::string path = dir.str() + "/" + std::string(f.name) + ".img";
    std::string error;
    ASSERT_TRUE(machine::CreateFatImage(path, f, machine::HostClock(), &error)) << error;
    EXPECT_TRUE(machine::LooksLikeFatImage(path));
    // Byte for byte the formatted image, its space taken on the host.
    std::string bytes = dir.Read(std::string(f.name) + ".img");
    // The serial number takes bytes 27h to 2Ah, so the file must have at least 2Bh bytes before
    // they are indexed.
    ASSERT_GE(bytes.size(), 0x2Bu);
    // The serial is stored low byte first: 78 56 34 12 gives 0x12345678. The top byte is widened
    // before its shift, since shifting an int by 24 could reach the sign bit. Reading it back lets
    // FormatImage rebuild the same image without knowing how the serial was chosen.
    uint32_t serial = uint32_t(uint8_t(bytes[0x27]) | uint8_t(bytes[0x28]) << 8 |
                               uint8_t(bytes[0x29]) << 16 | uint32_t(uint8_t(bytes[0x2A])) << 24);
    std::vector<uint8_t> formatted = machine::FormatImage(f, serial);
    EXPECT_TRUE(bytes == std::string(formatted.begin(), formatted.end()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes actually allocated, so a sparse file of the right length
    // would fail here.
    EXPECT_GE(uint64_t(st.st_blocks) * 512, formatted.size());
    std::shared_ptr<Medium> m = Open(path);
    ASSERT_NE(m, nullptr);
    machine::DiskGeometry g;
    ASSERT_TRUE(m->Geometry(&g).ok());
    EXPECT_EQ(g.mediaDescriptor, f.mediaDescriptor);
    EXPECT_EQ(g.sectorsPerCluster, f.sectorsPerCluster);
    EXPECT_EQ(g.bytesPerSector, 512);
    EXPECT_EQ(g.totalClusters, f.dataClusters);
    EXPECT_EQ(g.freeClusters, f.dataClusters);
    // Starts as true so that the false expected below can only come from GetLabel.
    bool present = true;
    std::string label;
    ASSERT_TRUE(m->GetLabel(&label, &present).ok());
    EXPECT_FALSE(present);
    EXPECT_TRUE(fat_test::Names(*m, {}).empty());
  }
}

// The refusal must name the file in its message and leave the old contents as they were.
TEST(FatImage, CreateNeverOverwrites) {
  TempDir dir;
  dir.Write("old.img", "precious");
  std::string error;
  EXPECT_FALSE(machine::CreateFatImage(dir.str() + "/old.img", fat_test::Format("720K"),
                                       machine::HostClock(), &error));
  EXPECT_NE(error.find("old.img"), std::string::npos);
  EXPECT_EQ(dir.Read("old.img"), "precious");
}

// The text file is 4096 bytes long, more than a boot sector, so it is not refused just for being
// short. A missing file must give false as well.
TEST(FatImage, NonImagesAreRefusedByName) {
  TempDir dir;
  dir.Write("notes.txt", std::string(4096, 'n'));
  EXPECT_FALSE(machine::LooksLikeFatImage(dir.str() + "/notes.txt"));
  EXPECT_FALSE(machine::LooksLikeFatImage(dir.str() + "/missing.img"));
  std::string error;
  EXPECT_EQ(machine::OpenFatImage(dir.str() + "/notes.txt", true, &error), nullptr);
  EXPECT_NE(error.find("notes.txt"), std::string::npos);
}

TEST(FatImage, WritesReachTheFileAtOnce) {
  TempDir dir;
  std::string path = dir.str() + "/w.img";
  std::string error;
  ASSERT_TRUE(
      machine::CreateFatImage(path, fat_test::Format("1.44M"), machine::HostClock(), &error));
  std::shared_ptr<Medium> writer = Open(path);
  ASSERT_TRUE(writer->MakeDir({"SUB"}).ok());
  std::unique_ptr<MediumFile> f;
  ASSERT_TRUE(writer->Create({"SUB", "LIVE.TXT"}, 0, &f).ok());
  std::string data = fat_test::Pattern(7000, 5);
  uint32_t put = 0;
  // With 512-byte clusters, 7000 bytes need 14 of them, so the second mount finds the text only if
  // data, FAT and directory entry have all reached the file.
  ASSERT_TRUE(f->Write(0, reinterpret_cast<const uint8_t*>(data.data()), 7000, &put).ok());

  // Another view of the file, before the writer closes anything.
  std::shared_ptr<Medium> reader = Open(path, true);
  std::string back;
  ASSERT_TRUE(fat_test::ReadFile(*reader, {"SUB", "LIVE.TXT"}, &back).ok());
  EXPECT_EQ(back, data);
  EXPECT_TRUE(f->Close().ok());
}

TEST(FatImage, AnImageOnlyReadKeepsItsBytesAndMtime) {
  TempDir dir;
  std::string path = dir.str() + "/r.img";
  std::string error;
  ASSERT_TRUE(
      machine::CreateFatImage(path, fat_test::Format("720K"), machine::HostClock(), &error));
  {
    // The inner block releases this medium before the time is set back, so nothing it does on the
    // way out can disturb the later comparison.
    std::shared_ptr<Medium> m = Open(path);
    fat_test::WriteFile(*m, {"A.TXT"}, "alpha");
    ASSERT_TRUE(m->SetLabel("SOURCE").ok());
  }
  // Access and modification time both go far into the past, so a single write to the image would
  // show as a changed time.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  std::string before = dir.Read("r.img");

  // The writable mount matters most here: opening and closing a file with no write between must
  // not touch the image either.
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    std::shared_ptr<Medium> m = Open(path, readOnly);
    std::string back, label;
    bool present = false;
    ASSERT_TRUE(fat_test::ReadFile(*m, {"A.TXT"}, &back).ok());
    ASSERT_TRUE(m->GetLabel(&label, &present).ok());
    std::unique_ptr<MediumFile> f;
    ASSERT_TRUE(m->Open({"A.TXT"}, true, &f).ok());
    ASSERT_TRUE(f->Close().ok());
    // Labels come back padded with spaces to the 11 characters of a directory name.
    EXPECT_EQ(label, "SOURCE     ");
  }
  EXPECT_EQ(dir.Read("r.img"), before);
  EXPECT_EQ(MTime(path).tv_sec, 1000000000);
}

TEST(FatImage, ReadOnlyMediaAndFilesAreWriteProtected) {
  TempDir dir;
  std::string path = dir.str() + "/p.img";
  std::string error;
  ASSERT_TRUE(
      machine::CreateFatImage(path, fat_test::Format("1.2M"), machine::HostClock(), &error));
  std::string before = dir.Read("p.img");
  const Status kProtected = Status::Hard(Critical::kWriteProtected);
  struct Case {
    const char* name;
    bool roSetting;
    mode_t mode;
  } cases[] = {{"ro setting", true, 0644}, {"file without write permission", false, 0444}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the first row the host would allow writing, so protection comes from the setting alone.
    // In the second the setting is off and only the permission bits are left to cause it.
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    std::shared_ptr<Medium> m = Open(path, c.roSetting);
    EXPECT_TRUE(m->WriteProtected());
    std::unique_ptr<MediumFile> f;
    Status st = m->Create({"NEW.TXT"}, 0, &f);
    EXPECT_EQ(st.critical, kProtected.critical);
    st = m->SetLabel("X");
    EXPECT_EQ(st.critical, kProtected.critical);
  }
  // Both rows share one image, so this also shows that no refused call left a partial change
  // behind.
  EXPECT_EQ(dir.Read("p.img"), before);
}

}  // namespace
