#include "copy/copy_buffer.h"

#include "dos/dos.h"
#include "install/abort.h"
#include "install/state.h"

namespace {

constexpr uint16_t kHeaderBytes = 12;
constexpr uint32_t kReserved = 14;  // header and two bytes at the end never used

uint32_t GetLong(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLong(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The header lives in the block itself, little-endian, as the data does.
uint8_t* Header() {
  uint8_t* h = copyBuffer.IsNull() ? nullptr : DosMemory(copyBuffer, kHeaderBytes);
  if (!h) AbortInstall(kOutOfMemory, "ResetCopyBuffer");
  return h;
}

}  // namespace

void ResetCopyBuffer() {
  if (copyBuffer.IsNull()) {
    // Asking for FFFFh paragraphs always fails and tells the size of the largest block.
    uint16_t paragraphs = 0;
    DosAllocate(0xFFFF, &paragraphs);
    uint16_t unused = 0;
    uint16_t segment = paragraphs != 0 ? DosAllocate(paragraphs, &unused) : 0;
    // Without a block of a paragraph there is nowhere to stage even one byte.
    if (segment == 0) AbortInstall(kOutOfMemory, "ResetCopyBuffer");
    copyBuffer = FarPtr{0, segment};
    PutLong(Header(), uint32_t(paragraphs) * 16);
  }
  SetCopyNextWrite(FarPtr{kHeaderBytes, copyBuffer.segment});
  SetCopyFreeBytes(CopyTotalSize() - kReserved);
}

FarPtr NormalizeFar(FarPtr p) {
  return FarPtr{uint16_t(p.offset & 0x0F), uint16_t(p.segment + (p.offset >> 4))};
}

FarPtr AdvanceFar(FarPtr p, uint16_t n) {
  uint32_t sum = uint32_t(p.offset) + n;
  if (sum > 0xFFFF) p.segment = uint16_t(p.segment + 0x1000);
  p.offset = uint16_t(sum);
  return p;
}

uint32_t CopyTotalSize() { return GetLong(Header()); }

uint32_t CopyFreeBytes() { return GetLong(Header() + 4); }

void SetCopyFreeBytes(uint32_t n) { PutLong(Header() + 4, n); }

FarPtr CopyNextWrite() {
  const uint8_t* h = Header();
  return FarPtr{uint16_t(h[8] | h[9] << 8), uint16_t(h[10] | h[11] << 8)};
}

void SetCopyNextWrite(FarPtr p) {
  uint8_t* h = Header();
  h[8] = uint8_t(p.offset);
  h[9] = uint8_t(p.offset >> 8);
  h[10] = uint8_t(p.segment);
  h[11] = uint8_t(p.segment >> 8);
}
