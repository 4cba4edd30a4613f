// The copy engine's transfers through the kernel onto directory media: a file
// written piece by piece from DOS memory, closed and opened again between the
// pieces as every refill of the copy buffer does. The bytes written are those
// in memory at each call, and each outcome shows at the call that causes it.
// A closed file may hold its last piece back for its next open: DOS sees it
// all at once, the host when the program waits for a key.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/bios.h"
#include "dos/dos.h"
#include "dos_fixture.h"

namespace testing_support {
namespace {

constexpr uint16_t kPiece = 65000;

class TransferTest : public ::testing::Test {
 protected:
  void Start(const char* floppyFormat) {
    tm.reset();
    tmp = std::make_unique<TempDir>();
    machine::MachineConfig config;
    machine::MediumArg floppy;
    floppy.path = tmp->Sub("floppy");
    floppy.format = floppyFormat;
    floppy.formatGiven = true;
    config.boxA = {floppy};
    config.fixed = {{'C', tmp->Sub("hd")}};
    config.memory = 256 * 1024;
    tm = std::make_unique<TestMachine>(config);
    Criticals() = {};
    DosSetCriticalVector(RecordingCritical);
    uint16_t largest = 0;
    uint16_t segment = DosAllocate(0xFFFF, &largest);
    if (segment == 0) segment = DosAllocate(largest, &largest);
    buffer = FarPtr{0, segment};
  }
  ~TransferTest() override { Criticals() = {}; }

  // Fills the DOS buffer with n bytes of a pattern.
  std::string Fill(char seed, size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = char(seed + i * 7 + i / 251);
    std::memcpy(DosMemory(buffer, n), bytes.data(), n);
    return bytes;
  }

  // Opens name for appending, as the copy engine does for every later piece.
  int Append(const char* name) {
    int h = DosOpen(name, 1);
    if (h >= 0) DosSeek(h, 0, 2);
    return h;
  }

  std::unique_ptr<TempDir> tmp;
  std::unique_ptr<TestMachine> tm;
  FarPtr buffer;
};

// Reads name whole through DOS, piece by piece through the buffer.
std::string ReadThroughDos(const char* name, FarPtr buffer) {
  int h = DosOpen(name, 0);
  if (h < 0) return "<absent>";
  std::string data;
  for (int32_t got; (got = DosRead(h, buffer, kPiece)) > 0;)
    data.append(reinterpret_cast<const char*>(DosMemory(buffer, uint16_t(got))), size_t(got));
  DosClose(h);
  return data;
}

// The buffer changes after every write, before and after a close: the file
// holds what the buffer held at each write.
TEST_F(TransferTest, EachWriteStoresTheBufferAsItStoodAtTheCall) {
  Start("1.44M");
  for (const char* name : {"C:\\BIG.DAT", "A:\\BIG.DAT"}) {
    SCOPED_TRACE(name);
    std::string expected;
    int h = DosCreate(name, 0);
    ASSERT_GE(h, 0);
    for (int refill = 0; refill < 3; ++refill) {
      if (refill > 0) {
        ASSERT_GE(h = Append(name), 0);
      }
      for (int piece = 0; piece < 2; ++piece) {
        expected += Fill(char('a' + refill * 2 + piece), kPiece);
        ASSERT_EQ(DosWrite(h, buffer, kPiece), kPiece);
      }
      Fill('z', kPiece);
      ASSERT_TRUE(DosClose(h));
    }
    EXPECT_TRUE(ReadThroughDos(name, buffer) == expected) << "what DOS reads back";
    std::string host = name[0] == 'C' ? "hd/BIG.DAT" : "floppy/BIG.DAT";
    EXPECT_TRUE(tmp->Read(host) == expected) << "what the host has";
  }
}

// A floppy that fills at the Nth write: that write stores what fits and says
// so, after the earlier pieces went in whole across closes and opens.
TEST_F(TransferTest, AFullFloppyShowsAtTheWriteThatFillsIt) {
  struct Row {
    const char* format;
    int fullAt;          // the write that comes up short
    uint32_t lastBytes;  // what it stores
  } rows[] = {
      {"160K", 3, 313 * 512 - 2 * kPiece},
      {"360K", 6, 354 * 1024 - 5 * kPiece},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    Start(r.format);
    int h = DosCreate("A:\\FULL.DAT", 0);
    ASSERT_GE(h, 0);
    for (int n = 1; n <= r.fullAt; ++n) {
      if (n > 1) {
        ASSERT_GE(h = Append("A:\\FULL.DAT"), 0);
      }
      Fill(char(n), kPiece);
      int32_t put = DosWrite(h, buffer, kPiece);
      EXPECT_EQ(put, n < r.fullAt ? int32_t(kPiece) : int32_t(r.lastBytes)) << n;
      ASSERT_TRUE(DosClose(h));
    }
    tm->Keys({KeyFor('y')});
    EXPECT_EQ(BiosReadKey(), KeyFor('y'));
    EXPECT_EQ(std::filesystem::file_size(tmp->path() / "floppy/FULL.DAT"),
              uint64_t(r.fullAt - 1) * kPiece + r.lastBytes);
    EXPECT_TRUE(Criticals().calls.empty());
  }
}

// A source that shrinks between two refills reads short at the next read, even
// though the file was read through the same name just before.
TEST_F(TransferTest, ASourceThatShrinksReadsShortAtTheNextRead) {
  Start("1.44M");
  std::string bytes(3 * kPiece, 'x');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13);
  tmp->Write("hd/SRC.DAT", bytes);
  int h = DosOpen("C:\\SRC.DAT", 0);
  ASSERT_GE(h, 0);
  ASSERT_EQ(DosRead(h, buffer, kPiece), kPiece);
  ASSERT_TRUE(DosClose(h));
  std::filesystem::resize_file(tmp->path() / "hd/SRC.DAT", kPiece + 100);

  ASSERT_GE(h = DosOpen("C:\\SRC.DAT", 0), 0);
  EXPECT_EQ(DosSeek(h, kPiece, 0), kPiece);
  EXPECT_EQ(DosRead(h, buffer, kPiece), 100);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(DosMemory(buffer, 100)), 100),
            bytes.substr(kPiece, 100));
  EXPECT_EQ(DosSeek(h, 0, 2), kPiece + 100);
  ASSERT_TRUE(DosClose(h));
}

}  // namespace
}  // namespace testing_support
