#pragma once

// A buffered read-only stream over a DOS file handle (3Fh, 42h), as a C
// runtime's stream reads one: a read fills the 512-byte buffer, a seek empties
// it. In text mode a carriage return before a line feed is dropped and Ctrl-Z
// ends the file; a carriage return before anything else is kept.

#include <cstdint>

constexpr int kStreamEnd = -1;
constexpr uint16_t kStreamBufferSize = 512;

struct FileStream {
  int handle;
  uint16_t pos;
  uint16_t len;
  int16_t pushed;  // a byte given back, or kStreamEnd
  bool text;
  bool ended;   // the end of the file, a Ctrl-Z, a read error or a failed seek was met
  bool failed;  // a read returned a DOS error: the end was not the file's
  uint8_t buffer[kStreamBufferSize];
};

void StreamOpen(FileStream* s, int handle, bool text);
// The next byte, or kStreamEnd once the stream has ended.
int StreamGet(FileStream* s);
// Gives c back for the next StreamGet or StreamRead; one byte at most.
void StreamUnget(FileStream* s, int c);
// Up to count bytes into dst; fewer only where the stream ends.
uint16_t StreamRead(FileStream* s, uint8_t* dst, uint16_t count);
// To offset bytes from the start of the file; a failed seek ends the stream.
void StreamSeek(FileStream* s, int32_t offset);
