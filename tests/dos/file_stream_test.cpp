/*
 * Checks the buffered reader that sits on a DOS file handle, in text and in binary mode. A test
 * writes a host file, opens it through DOS and hands the handle to StreamOpen; the stream then
 * refills its buffer from that handle as bytes are taken. The ended and failed flags tell a plain
 * end of file from a read error. Closing the handle is left to the caller.
 */
#include "dos/file_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/dos.h"
#include "support/test_machine.h"

namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

class FileStreamTest : public testing::Test {
 protected:
  FileStreamTest() : tm_(Config()) { tm_.m().dos.SetStartDirectory("A:\\"); }

  machine::MachineConfig Config() {
    machine::MachineConfig config;
    machine::MediumArg floppy;
    floppy.path = dir_.str();
    floppy.format = "1.44M";
    config.boxA.push_back(floppy);
    return config;
  }

  // Opens a file holding bytes on A: for reading.
  int Open(const std::string& bytes) {
    dir_.Write("data", bytes);
    int handle = DosOpen("A:\\data", 0);
    EXPECT_GE(handle, 0);
    return handle;
  }

  // The byte is held as an int so that FFh, a valid byte, stays distinct from kStreamEnd.
  static std::string ReadAll(FileStream* s) {
    std::string got;
    for (int c = StreamGet(s); c != kStreamEnd; c = StreamGet(s)) got += char(c);
    return got;
  }

  // Declared before tm_ because Config, which runs while tm_ is being initialised, needs the
  // directory's path.
  TempDir dir_;
  TestMachine tm_;
};

TEST_F(FileStreamTest, TextModeDropsCarriageReturnsBeforeLineFeedsAndEndsAtCtrlZ) {
  // One byte short of the buffer, so the carriage return after it is the last byte of the first
  // fill. The stream must refill before it can tell whether a line feed follows.
  const std::string longLine(kStreamBufferSize - 1, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::string text;
  };
  const Case cases[] = {
      {"line ends", "a\r\nb\r\n", "a\nb\n"},
      {"a carriage return alone is kept", "a\rb", "a\rb"},
      {"two carriage returns before a line feed", "a\r\r\nb", "a\r\nb"},
      {"a carriage return before Ctrl-Z is kept", "a\r\x1A", "a\r"},
      {"a carriage return at the end is kept", "a\r", "a\r"},
      {"Ctrl-Z ends the file", "a\x1A\r\nb", "a"},
      {"a line end split by a refill", longLine + "\r\ny", longLine + "\ny"},
      {"a carriage return alone before a refill", longLine + "\ry", longLine + "\ry"},
      {"bytes from 80h up", "\x80\xFF", "\x80\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileStream s;
    int handle = Open(c.file);
    StreamOpen(&s, handle, true);
    EXPECT_EQ(ReadAll(&s), c.text);
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.failed);
    EXPECT_EQ(StreamGet(&s), kStreamEnd) << "the end stays";
    DosClose(handle);
  }
}

TEST_F(FileStreamTest, BinaryModeReadsBytesAsTheyStandAcrossRefillsAndSeeks) {
  std::string file;
  // A period of 251 does not divide the usual power-of-two block sizes, so a block read twice or
  // skipped shows up as wrong bytes.
  for (int i = 0; i < 1200; ++i) file += char(i % 251);
  // A line end and a Ctrl-Z, which text mode would change or stop at, must come through untouched
  // here.
  file[3] = '\r';
  file[4] = '\n';
  file[5] = 0x1A;
  FileStream s;
  int handle = Open(file);
  StreamOpen(&s, handle, false);

  EXPECT_EQ(StreamGet(&s), 0);
  uint8_t got[1200];
  ASSERT_EQ(StreamRead(&s, got, 700), 700);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 700), file.substr(1, 700));

  // The byte put back comes out first, followed by file bytes 701 and 702; it need not be the byte
  // that was read.
  StreamUnget(&s, 'Q');
  ASSERT_EQ(StreamRead(&s, got, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "Q" + file.substr(701, 2));

  // Taken so far are 1 + 700 + 2 = 703 bytes of the file, as the Q was not one of them. That
  // leaves 497 for a request of 1000.
  EXPECT_EQ(StreamRead(&s, got, 1000), 1200 - 703) << "short only at the end";
  EXPECT_TRUE(s.ended);

  // The offset counts from the start of the file, whatever is still in the buffer.
  StreamSeek(&s, 510);
  EXPECT_FALSE(s.ended) << "a seek takes the stream back from its end";
  ASSERT_EQ(StreamRead(&s, got, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), file.substr(510, 4));
  EXPECT_FALSE(s.failed);
  DosClose(handle);
}

TEST_F(FileStreamTest, ReadErrorEndsTheStreamAndIsToldFromTheEnd) {
  dir_.Write("data", "text");
  int handle = DosOpen("A:\\data", 1);  // write only: DOS refuses the read
  ASSERT_GE(handle, 0);
  FileStream s;
  StreamOpen(&s, handle, true);
  EXPECT_EQ(StreamGet(&s), kStreamEnd);
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.failed);
  DosClose(handle);

  // No file is open under handle 99, so the seek has to fail.
  StreamOpen(&s, 99, false);
  StreamSeek(&s, 0);
  EXPECT_TRUE(s.ended) << "a failed seek ends the stream";
}

}  // namespace
