/*
 * Serves bytes from a buffer that is refilled from the DOS handle whenever pos reaches len. Single
 * bytes and all of text mode go through StreamGet, while StreamRead copies runs of the buffer in
 * binary mode. A byte given back is kept outside the buffer and delivered first. StreamOpen must
 * come before the other calls, and the handle stays the caller's to close.
 */
#include "dos/file_stream.h"

#include <cstring>

#include "dos/dos.h"

namespace {

constexpr uint8_t kCtrlZ = 0x1A;

// A read of 0 bytes is the end of the file; a DOS error ends the stream as well,
// what was read before it stays.
bool Fill(FileStream* s) {
  // After a Ctrl-Z, DOS may still have bytes to give; this test keeps them from being read.
  if (s->ended) return false;
  int32_t got = DosReadNear(s->handle, s->buffer, kStreamBufferSize);
  if (got <= 0) {
    s->ended = true;
    if (got < 0) s->failed = true;
    return false;
  }
  s->pos = 0;
  s->len = got > kStreamBufferSize ? kStreamBufferSize : uint16_t(got);
  return true;
}

int Peek(FileStream* s) {
  if (s->pos == s->len && !Fill(s)) return kStreamEnd;
  return s->buffer[s->pos];
}

}  // namespace

void StreamOpen(FileStream* s, int handle, bool text) {
  s->handle = handle;
  s->pos = s->len = 0;
  s->pushed = kStreamEnd;
  s->text = text;
  s->ended = false;
  s->failed = false;
}

int StreamGet(FileStream* s) {
  if (s->pushed != kStreamEnd) {
    int c = s->pushed;
    s->pushed = kStreamEnd;
    return c;
  }
  int c = Peek(s);
  if (c == kStreamEnd) return kStreamEnd;
  if (s->text && c == kCtrlZ) {
    s->ended = true;
    // Emptying the buffer sends the next Peek to Fill, which refuses because ended is set.
    s->pos = s->len;
    return kStreamEnd;
  }
  ++s->pos;
  // Peek may refill the buffer if the return was its last byte; pos is then 0 and a line feed
  // there is still joined.
  if (s->text && c == '\r' && Peek(s) == '\n') {
    ++s->pos;
    return '\n';
  }
  return c;
}

void StreamUnget(FileStream* s, int c) {
  // The mask keeps byte 0xFF as 255, distinct from kStreamEnd, which is -1.
  if (c != kStreamEnd) s->pushed = int16_t(c & 0xFF);
}

uint16_t StreamRead(FileStream* s, uint8_t* dst, uint16_t count) {
  uint16_t done = 0;
  // A byte given back, and in text mode every byte, goes through StreamGet.
  while (done < count && (s->text || s->pushed != kStreamEnd)) {
    int c = StreamGet(s);
    if (c == kStreamEnd) return done;
    dst[done++] = uint8_t(c);
  }
  while (done < count) {
    if (s->pos == s->len && !Fill(s)) break;
    uint16_t n = uint16_t(s->len - s->pos);
    if (n > count - done) n = uint16_t(count - done);
    std::memcpy(dst + done, s->buffer + s->pos, n);
    s->pos = uint16_t(s->pos + n);
    done = uint16_t(done + n);
  }
  return done;
}

void StreamSeek(FileStream* s, int32_t offset) {
  s->pos = s->len = 0;
  s->pushed = kStreamEnd;
  // A successful seek clears ended, so reading can resume after the end was met; failed keeps its
  // value.
  s->ended = DosSeek(s->handle, offset, 0) < 0;
}
