#include "install/interpreter.h"

#include <algorithm>
#include <cstring>

#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/disk_id.h"
#include "dos/disk_wait.h"
#include "dos/dos.h"
#include "install/frame.h"
#include "install/script.h"
#include "install/state.h"
#include "printers/catalogue.h"
#include "printers/driver_copy.h"
#include "printers/selection.h"
#include "tui/keys.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

// Find first and find next: normal, read-only and hidden files.
constexpr uint8_t kFileMask = 0x03;

void CopyFiles(const ScriptCommand* cmd) {
  if (cmd->media == kFixed && destIsFloppy) return;
  if (cmd->level != kAnyClass && destClassKnown && cmd->level > destClass) return;
  ShowStep("Copying files");
  if (!cmd->name) return;
  // When source and destination share the drive, a write leaves the copy disk
  // in it: the source disk must be back before the search, which would
  // otherwise look at the copy disk and find nothing.
  if (sameDrive) CheckSourceDisk();
  const char* dir = EnterSpecDir(cmd->name);

  FindData found;
  DosSetDta(&found);
  for (bool more = DosFindFirst(cmd->name, kFileMask); more; more = DosFindNext()) {
    char name[sizeof found.name];
    std::memcpy(name, found.name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    // A source path that would not fit its buffer is skipped, never cut short.
    if (std::strlen(dir) + 1 + std::strlen(name) < size_t(kPathSize)) {
      char path[kPathSize];
      CopyBounded(path, dir, sizeof path);
      CopyWholeFile(AppendPath(path, name), cmd->level);
    }
    // Staging and writing use the DTA for searches of their own.
    DosSetDta(&found);
  }
}

void NewDisk(const ScriptCommand* cmd) {
  if (cmd->media == kRemovable && destIsFloppy) newDiskPending = 1;
  // Only on floppies: a hard disk's root is never empty, so a new disk would be
  // asked for there in vain (and the disk relabelled).
  if (cmd->level != kAnyClass && destClassKnown && cmd->level == destClass && destIsFloppy)
    newDiskPending = 1;
  if (newDiskPending && stagedFiles) FlushCopies();
  currentSubdir[0] = '\0';
}

// The disk request starts at column 10 and must end inside the work area: a
// long disk name is cut.
const char* FittedDiskName(const char* prompt) {
  constexpr int kRequestColumn = 10;
  constexpr int kFixedText = int(sizeof "Place  in drive A: and press  Enter :") - 1;
  static thread_local char shown[sizeof sourcePrompt];
  size_t room = size_t(workArea.right - kRequestColumn + 1 - kFixedText);
  CopyBounded(shown, prompt ? prompt : "", std::min(sizeof shown, room + 1));
  return shown;
}

// False when the user declines the sample files: the script ends there.
bool NextDisk(const ScriptCommand* cmd) {
  FlushCopies();
  ShowStep(nullptr);
  if (cmd->media == kFixed && destIsFloppy) return true;
  if (SameLabel(cmd->name, "PRINTER    ")) {
    ShowStep("Select Printer");
    ShowPrinterInfo();
  }
  if (SameLabel(cmd->name, "UTILITY    ")) UtilitiesNotice();
  if (SameLabel(cmd->name, "SAMPLE     ") && !OfferSamples()) return false;

  ShowStep("Next disk");
  ScrPrintf("%pPlace %[%s] in drive %g: and press %[ Enter ]:%z", 10, 17, kAttrCaption,
            FittedDiskName(cmd->prompt), sourceDir[0], kAttrReverse);
  AnnounceDisk(sourceDir[0], kWaitLabel, cmd->name, cmd->prompt);
  WaitForEnter();

  const char* label = GetVolumeLabel(sourceDir[0]);
  while (!label || !SameLabel(label, cmd->name)) {
    ShowMessage("Incorrect disk!  Place the correct disk in the drive.");
    label = GetVolumeLabel(sourceDir[0]);
  }
  AnnounceDisk(sourceDir[0], kWaitNone, nullptr, nullptr);
  CopyBounded(sourceVolume, cmd->name, sizeof sourceVolume);
  CopyBounded(sourcePrompt, cmd->prompt, sizeof sourcePrompt);
  ClearWorkArea();
  return true;
}

void Subdir(const ScriptCommand* cmd) {
  FlushCopies();
  if (cmd->media == kFixed && destIsFloppy) return;
  // Unlike a file line, an undetermined class counts as 0 here.
  if (cmd->level != kAnyClass && cmd->level > destClass) return;
  if (cmd->name)
    CopyBounded(currentSubdir, cmd->name, sizeof currentSubdir);
  else
    currentSubdir[0] = '\0';
}

void SelectStep() {
  ShowStep("Building Printer List");
  BuildPrinterList(sourceDir);
  PickPrinter("Select Printer");
  SelectPrinters();
}

}  // namespace

char* EnterSpecDir(const char* fileSpec) {
  static thread_local char specDir[kPathSize];
  CopyBounded(specDir, fileSpec, sizeof specDir);
  if (char* cut = std::strrchr(specDir, '\\')) {
    *cut = '\0';
    DosChangeDir(specDir[0] ? specDir : "\\");
  }
  return specDir;
}

void RunScript(ScriptCommand* commands) {
  ClearWorkArea();
  HideCursor();
  ResetCopyBuffer();
  for (const ScriptCommand* cmd = commands; cmd; cmd = cmd->next) {
    switch (cmd->kind) {
      case kFileSpec:
        CopyFiles(cmd);
        break;
      case kNewDisk:
        NewDisk(cmd);
        break;
      case kNextDisk:
        if (!NextDisk(cmd)) return;
        break;
      case kSubdir:
        Subdir(cmd);
        break;
      case kSelect:
        SelectStep();
        break;
      case kCopyKmxs:
        CopyPrinterFiles();
        break;
    }
  }
  FlushCopies();
}

void UtilitiesNotice() {
  ClearWorkArea();
  ScrPrintf("Tarnwell 3 has special utilities that allow you to import\r");
  ScrPrintf("ASCII files from word processors or export PCX files to desktop\r");
  ScrPrintf("publishers.  These files, as well as printer font files, will be\r");
  ScrPrintf("copied next.");
}

int OfferSamples() {
  ClearWorkArea();
  ScrPrintf("Tarnwell 3 has a tutorial that we think you will find very\r");
  ScrPrintf("valuable.  In order to use the tutorial, you will need sample\r");
  ScrPrintf("charts copied to ");
  ScrPrintf(destIsFloppy ? "a floppy." : "your hard disk.");
  ScrPrintf("\r\rWould you like these sample files copied? (Y/N):%z");
  ShowCursor();
  FlushKeys();
  bool yes = AnswerYesNo();
  ScrPrintf("%g", yes ? 'Y' : 'N');
  HideCursor();
  return yes ? 1 : 0;
}
