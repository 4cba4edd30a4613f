#pragma once

// The copy buffer: one large DOS memory block holding staged file data behind
// a 12-byte header (totalSize, freeBytes, nextWrite).

#include <cstdint>

#include "machine/far_ptr.h"

using machine::FarPtr;

constexpr uint16_t kMaxTransfer = 65000;  // bytes per DOS read or write

void ResetCopyBuffer();
FarPtr NormalizeFar(FarPtr p);
// Advances p by n bytes (n at most 65000): a carry out of the offset adds 1000h to the segment.
FarPtr AdvanceFar(FarPtr p, uint16_t n);

// The header fields of the block at copyBuffer.
uint32_t CopyTotalSize();
uint32_t CopyFreeBytes();
void SetCopyFreeBytes(uint32_t n);
FarPtr CopyNextWrite();
void SetCopyNextWrite(FarPtr p);
