#include "copy/write_stage.h"

#include <cstdio>

#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "dos/disk_id.h"
#include "dos/disk_wait.h"
#include "dos/dos.h"
#include "dos/heap.h"
#include "install/abort.h"
#include "install/dest_class.h"
#include "install/state.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

// Find first in the root: normal, read-only, hidden and system files and
// subdirectories; a volume label does not match.
constexpr uint8_t kAnyEntry = 0x17;

// Only the source disk is refused: any other disk, labelled or not, is taken
// for the copy disk.
void CheckCopyDisk() {
  char prompt[kPromptSize];
  std::snprintf(prompt, sizeof prompt, "Put the previous copy disk in drive %c:", destDrive);
  for (;;) {
    const char* label = GetVolumeLabel(destDrive);
    if (!label || !SameLabel(label, sourceVolume)) break;
    AnnounceDisk(destDrive, kWaitCopyDisk, sourceVolume, "previous copy disk");
    ShowPrompt(prompt);
  }
  AnnounceDisk(destDrive, kWaitNone, nullptr, nullptr);
}

// A disk is new when its root holds nothing but perhaps a volume label.
void TakeNewDisk() {
  char prompt[kPromptSize];
  std::snprintf(prompt, sizeof prompt, "Put a new, formatted disk in drive %c:", destDrive);
  FindData found;
  DosSetDta(&found);
  while (DosFindFirst("\\*.*", kAnyEntry)) {
    AnnounceDisk(destDrive, kWaitNewDisk, nullptr, "new, formatted disk");
    ShowPrompt(prompt);
  }
  AnnounceDisk(destDrive, kWaitNone, nullptr, nullptr);
  if (!destClassKnown) SetDestClass(destDrive);
  ++copyDiskLabel[4];
  SetVolumeLabel(copyDiskLabel);
  newDiskPending = 0;
}

// mayMake: the disk in the drive is known to be the destination.
void EnterDestination(bool mayMake) {
  DosChangeDir(destPath);
  if (currentSubdir[0] == '\0') return;
  if (DosChangeDir(currentSubdir) || !mayMake) return;
  DosMakeDir(currentSubdir);
  DosChangeDir(currentSubdir);
}

void WriteFile(CopyFile* file) {
  int handle;
  if (file->created) {
    handle = DosOpen(file->destName, 1);
    if (handle < 0) AbortInstall(kAccessDenied, file->destName);
    SeekFile(handle, 0, 2);
  } else {
    handle = DosCreate(file->destName, 0);
    if (handle < 0) AbortInstall(kAccessDenied, file->destName);
    file->created = 1;
  }

  ScrPrintf("%p%cWriting: %-12s", 7, 7, kAttrBright, BaseName(file->sourceName));

  while (file->bufferedBytes > 0) {
    uint16_t n = file->bufferedBytes < kMaxTransfer ? uint16_t(file->bufferedBytes) : kMaxTransfer;
    int32_t put = DosWrite(handle, file->bufferPos, n);
    if (put < 0) AbortInstall(kAccessDenied, file->destName);
    // DOS reports a full disk only as a write that stores fewer bytes than asked.
    if (put != n) AbortInstall(kDiskFull, file->destName);
    file->bufferedBytes -= n;
    file->bufferPos = NormalizeFar(AdvanceFar(file->bufferPos, n));
  }
  DosSetFileTime(handle, file->fileDate, file->fileTime);
  DosClose(handle);
}

}  // namespace

void FlushCopies() {
  CopyFile* file = stagedFiles;
  int savedDrive = DosGetDrive();
  if (destDriveNumber != 0) DosSetDrive(destDriveNumber - 1);

  // With nothing to write on a shared drive the copy disk is not asked for, so
  // the disk in the drive may be the source disk: no directory is made on it.
  bool onDestination = !sameDrive || file || newDiskPending;
  if (sameDrive && file && !newDiskPending) CheckCopyDisk();
  if (newDiskPending) TakeNewDisk();
  EnterDestination(onDestination);

  while (file) {
    // Before the first new disk the class is unknown: the disk in the drive,
    // which the file goes to, tells it.
    if (file->level != kAnyClass && !destClassKnown) SetDestClass(destDrive);
    // A file for a larger destination than this one is read and then dropped.
    if (file->level == kAnyClass || file->level <= destClass) WriteFile(file);
    if (file->readOffset != file->fileSize) break;
    file = ReleaseCopy(file);
  }

  ResetCopyBuffer();
  DosSetDrive(savedDrive);
  ScrPrintf("%p%c%r ", 7, 7, kAttrBright, 25);
}

void CopyWholeFile(const char* path, int level) {
  if (StageFile(path, level)) return;
  do {
    FlushCopies();
  } while (!StageFile(nullptr, level));
}

CopyFile* ReleaseCopy(CopyFile* record) {
  stagedFiles = record->next;
  lastStaged = record->next;
  HeapFree(record->sourceName);
  HeapFree(record->destName);
  HeapFree(record);
  return stagedFiles;
}
