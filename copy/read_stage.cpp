/*
 * Moves source files into the copy buffer and queues a record for each. StageFile reads until the
 * file or the buffer's free space runs out, returning 1 for a finished file and 0 for a partial
 * one. A null name resumes the last queued file at its readOffset, so the queue's tail carries the
 * state between calls.
 */
#include "copy/read_stage.h"

#include <cstdio>
#include <cstring>

#include "copy/copy_buffer.h"
#include "dos/disk_id.h"
#include "dos/disk_wait.h"
#include "dos/dos.h"
#include "dos/heap.h"
#include "install/abort.h"
#include "install/state.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

int StageFile(const char* name, int level) {
  if (sameDrive) CheckSourceDisk();

  CopyFile* file;
  if (name) {
    file = InitCopy(name);
    file->level = int16_t(level);
  } else {
    file = lastStaged;
    if (!file) return 1;
    file->handle = int16_t(DosOpen(file->sourceName, 0));
    if (file->handle < 0) AbortInstall(kAccessDenied, file->sourceName);
    SeekFile(file->handle, file->readOffset, 0);
  }

  ScrPrintf("%p%cReading: %-12s", 7, 7, kAttrBright, BaseName(file->sourceName));

  // Counts this pass only, while readOffset runs on across passes.
  file->bufferedBytes = 0;
  file->bufferPos = NormalizeFar(CopyNextWrite());
  int32_t remaining = file->fileSize - file->readOffset;
  while (remaining > 0) {
    uint32_t freeBytes = CopyFreeBytes();
    if (freeBytes == 0) break;
    uint32_t piece = freeBytes < uint32_t(remaining) ? freeBytes : uint32_t(remaining);
    // With 100,000 bytes free, a 150,000-byte file is read as 65,000 and 35,000; the call then
    // returns 0 with readOffset at 100,000.
    if (piece > kMaxTransfer) piece = kMaxTransfer;
    // Normalizing leaves an offset of at most 15, so even a 65,000-byte read ends below 65,536 and
    // stays within the segment.
    FarPtr at = NormalizeFar(CopyNextWrite());
    int32_t got = DosRead(file->handle, at, uint16_t(piece));
    // A short read means the source changed or failed under us.
    if (got != int32_t(piece)) AbortInstall(kAccessDenied, file->sourceName);
    SetCopyNextWrite(AdvanceFar(at, uint16_t(got)));
    SetCopyFreeBytes(freeBytes - uint32_t(got));
    file->readOffset += got;
    file->bufferedBytes += got;
    remaining -= got;
  }
  // Closed even when data remains, since resuming reopens the file by name.
  DosClose(file->handle);
  return remaining <= 0 ? 1 : 0;
}

// Appends the record at the queue's tail and leaves its handle open for StageFile to read and
// close.
CopyFile* InitCopy(const char* name) {
  CopyFile* file = static_cast<CopyFile*>(HeapAlloc(sizeof(CopyFile)));
  if (!file) AbortInstall(kOutOfMemory, "InitCopy");
  file->handle = int16_t(DosOpen(name, 0));
  if (file->handle < 0) AbortInstall(kFileNotFound, name);
  file->fileSize = FileSize(file->handle);
  DosGetFileTime(file->handle, &file->fileDate, &file->fileTime);
  file->sourceName = HeapStrDup(name);
  file->destName = static_cast<char*>(HeapAlloc(kPathSize));
  if (!file->sourceName || !file->destName) AbortInstall(kOutOfMemory, "InitCopy.fnames");
  std::strncpy(file->destName, BaseName(name), kPathSize - 1);

  if (lastStaged)
    lastStaged->next = file;
  else
    stagedFiles = file;
  lastStaged = file;
  return file;
}

void CheckSourceDisk() {
  char prompt[kPromptSize];
  // A long disk name is cut so that the box, drive letter included, fits the screen.
  std::snprintf(prompt, sizeof prompt, "Place the %.50s in drive %c:", sourcePrompt, sourceDir[0]);
  for (;;) {
    // The label is read again after each prompt; a null label counts as the wrong disk.
    const char* label = GetVolumeLabel(sourceDir[0]);
    if (label && SameLabel(label, sourceVolume)) break;
    AnnounceDisk(sourceDir[0], kWaitLabel, sourceVolume, sourcePrompt);
    ShowPrompt(prompt);
  }
  AnnounceDisk(sourceDir[0], kWaitNone, nullptr, nullptr);
}
