#pragma once

// The read stage: source files (or pieces of them) staged into the copy buffer.

#include <cstddef>
#include <cstdint>

#include "machine/far_ptr.h"

struct CopyFile {
  CopyFile* next;
  char* sourceName;
  char* destName;  // 144 bytes
  uint16_t fileDate;
  uint16_t fileTime;
  int32_t fileSize;
  int32_t readOffset;
  int32_t bufferedBytes;
  int16_t handle;
  int16_t level;
  machine::FarPtr bufferPos;
  int16_t created;
};

// A disk prompt's text and its zero.
constexpr size_t kPromptSize = 82;

int StageFile(const char* name, int level);
CopyFile* InitCopy(const char* name);
// Waits until the source disk is back in the drive the source disks share with
// the destination.
void CheckSourceDisk();
