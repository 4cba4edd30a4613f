// The kernel over real directory media, called through the installer's DOS services.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dos/dos.h"
#include "dos_fixture.h"

namespace testing_support {
namespace {

// Each test must call Start before any DOS call, because tm is null until then. The host files are
// already there when the machine is built over them.
class DirMediaTest : public ::testing::Test {
 protected:
  DirMediaTest() {
    // This file lies beside hd and not inside it, so a path that climbs out of drive C: would find
    // it.
    tmp.Write("outside.txt", "secret");
    tmp.Write("hd/tarn3/old.txt", "old");
    tmp.Write("floppy/tagfile", "@NewDisk\r\n");
    tmp.Write("floppy/kmx/epson.kmx", "driver");
  }

  void Start(bool readOnly = false) {
    machine::MachineConfig config;
    machine::MediumArg floppy;
    floppy.path = tmp.str() + "/floppy";
    floppy.label = "PROGRAM";
    floppy.format = "360K";
    floppy.formatGiven = true;
    floppy.readOnly = readOnly;
    config.boxA = {floppy};
    config.fixed = {{'C', tmp.str() + "/hd"}};
    tm = std::make_unique<TestMachine>(config);
    // The log is a static shared by all tests in the program, so it is emptied here and again in
    // the destructor.
    Criticals() = {};
    DosSetCriticalVector(RecordingCritical);
  }
  ~DirMediaTest() override { Criticals() = {}; }

  TempDir tmp;
  // Declared after tmp and so destroyed before it: the machine is gone when its host directories
  // are removed.
  std::unique_ptr<TestMachine> tm;
};

TEST_F(DirMediaTest, FilesAndDirectoriesReachTheHostDirectory) {
  Start();
  ASSERT_TRUE(DosMakeDir("C:\\TARN3\\SAMPLES"));
  ASSERT_TRUE(DosChangeDir("C:\\tarn3\\samples"));
  // Drive numbers count two ways. Here 0 is A:, so 2 selects C:, but in DosGetCurrentDir 0 means
  // the current drive and 3 means C:.
  DosSetDrive(2);
  int h = DosCreate("readme", 0);
  ASSERT_GE(h, 0);
  EXPECT_EQ(DosWriteNear(h, "hello", 5), 5);
  // In DOS packing 0x6000 is hour 12, since the hour sits in the top five bits. The search below
  // must return both words unchanged.
  EXPECT_TRUE(DosSetFileTime(h, 0x1A21, 0x6000));
  EXPECT_TRUE(DosClose(h));
  EXPECT_EQ(tmp.Read("hd/tarn3/SAMPLES/README"), "hello");

  FindData dta{};
  DosSetDta(&dta);
  ASSERT_TRUE(DosFindFirst("C:*.*", 0));
  EXPECT_STREQ(dta.name, "README");
  // The unary plus makes a temporary value, so the macro's reference does not bind to the struct
  // member itself.
  EXPECT_EQ(+dta.size, 5u);
  EXPECT_EQ(+dta.date, 0x1A21);
  EXPECT_EQ(+dta.time, 0x6000);
  EXPECT_FALSE(DosFindNext());

  char cwd[64];
  ASSERT_TRUE(DosGetCurrentDir(0, cwd));
  EXPECT_STREQ(cwd, "TARN3\\SAMPLES");
  // The name climbs from SAMPLES to TARN3 and must match old.txt, which is lower case on the host.
  h = DosOpen("..\\OLD.TXT", 0);
  ASSERT_GE(h, 0);
  char buf[8] = {};
  EXPECT_EQ(DosReadNear(h, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "old");
  EXPECT_EQ(DosSeek(h, 0, 2), 3);
  DosClose(h);
}

TEST_F(DirMediaTest, NoPathLeavesTheDrive) {
  Start();
  EXPECT_LT(DosOpen("C:\\..\\OUTSIDE.TXT", 0), 0);
  // Each step above the root stays at the root, so the path ends there and the current directory
  // reads back as an empty string.
  EXPECT_TRUE(DosChangeDir("C:\\..\\..\\TARN3\\..\\.."));
  char cwd[64];
  ASSERT_TRUE(DosGetCurrentDir(3, cwd));
  EXPECT_STREQ(cwd, "");
  int h = DosCreate("C:..\\..\\ESCAPE", 0);
  ASSERT_GE(h, 0);
  DosClose(h);
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "hd" / "ESCAPE"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "ESCAPE"));
  EXPECT_EQ(tmp.Read("outside.txt"), "secret");
}

TEST_F(DirMediaTest, AFloppyDirectoryReportsItsFormatAndLabel) {
  Start();
  const uint8_t* media = DosAllocationInfo(1);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(*media, 0xFD);
  uint16_t freeClusters = 0, bytesPerSector = 0, total = 0;
  // The result is the sectors per cluster, 2 for this format. The free count must be below 354
  // because the files from the constructor take up clusters.
  EXPECT_EQ(DosFreeSpace(1, &freeClusters, &bytesPerSector, &total), 2);
  EXPECT_EQ(total, 354);
  EXPECT_LT(freeClusters, 354);
  EXPECT_EQ(*DosAllocationInfo(3), 0xF8);
  EXPECT_EQ(DosIoctlRemovable(1), 0);
  EXPECT_EQ(DosIoctlRemovable(3), 1);

  // An extended FCB: FFh, five zero bytes, attribute 08h for a volume label, then drive 1 for A:.
  // The name therefore starts at offset 8, in the search result too.
  uint8_t fcb[44] = {0xFF, 0, 0, 0, 0, 0, 0x08, 1};
  std::memset(fcb + 8, '?', 11);
  uint8_t area[64] = {};
  DosSetDta(area);
  ASSERT_EQ(DosFcbFindFirst(fcb), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(area) + 8, 11), "PROGRAM    ");

  std::memcpy(fcb + 8, "PROGRAM    ", 11);
  EXPECT_EQ(DosFcbDelete(fcb), 0);
  std::memcpy(fcb + 8, "TARN1      ", 11);
  EXPECT_EQ(DosFcbCreate(fcb), 0);
  FindData dta{};
  DosSetDta(&dta);
  ASSERT_TRUE(DosFindFirst("A:\\*.*", 0x08));
  EXPECT_STREQ(dta.name, "TARN1");
  ASSERT_TRUE(DosFindFirst("A:\\KMX\\*.KMX", 0));
  EXPECT_STREQ(dta.name, "EPSON.KMX");
}

TEST_F(DirMediaTest, AProtectedFloppyRaisesTheWriteError) {
  Start(true);
  EXPECT_GE(DosOpen("A:\\TAGFILE", 0), 0);
  // Answer 2 aborts the program, which Catch reports as 1. The handler must see a write (ah bit 0)
  // on drive 0 with error 0, write protection.
  Criticals().answer = [](const CriticalCall&) -> uint8_t { return 2; };
  EXPECT_EQ(tm->Catch([] { DosCreate("A:\\NEW", 0); }), 1);
  ASSERT_EQ(Criticals().calls.size(), 1u);
  EXPECT_EQ(Criticals().calls[0].ah, 0x01);
  EXPECT_EQ(Criticals().calls[0].al, 0);
  EXPECT_EQ(Criticals().calls[0].di, 0);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "floppy" / "NEW"));
}

}  // namespace
}  // namespace testing_support
