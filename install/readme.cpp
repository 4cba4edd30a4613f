#include "install/readme.h"

#include <cstdint>
#include <cstring>

#include "dos/disk_id.h"
#include "dos/disk_wait.h"
#include "dos/dos.h"
#include "dos/file_stream.h"
#include "dos/heap.h"
#include "install/frame.h"
#include "install/state.h"
#include "tui/keys.h"
#include "tui/list_view.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

const char kReadmeName[] = "readme";
const char kWrongDisk[] = "Incorrect disk!  Place the correct disk in the drive.";
const char kNoMemory[] = "Not enough memory to view readme file.";
constexpr int kReadChars = 131;   // one read, its line feed included
constexpr uint32_t kSlack = 133;  // the largest read, its zero and a last line's zero

// One line of the list view: the link and the text, as the view expects.
struct ReadmeLine {
  ReadmeLine* next;
  char* text;
};

// Reads up to and including the next line feed, at most max characters, into
// dst (no terminator); returns the count, 0 at the end of the file.
int ReadLine(FileStream* s, char* dst, int max) {
  int n = 0;
  while (n < max) {
    int c = StreamGet(s);
    if (c == kStreamEnd) break;
    dst[n++] = char(c);
    if (c == '\n') break;
  }
  return n;
}

void FreeLines(ReadmeLine* line) {
  while (line) {
    ReadmeLine* next = line->next;
    HeapFree(line);
    line = next;
  }
}

// Cuts the file into lines inside block. Every read is bounded by the space
// left, one byte always kept for the closing empty line: only lines of more
// than 262 characters without carriage returns need more than the block, and
// reading stops where it is full. Null when a node cannot be had: the lines
// read so far are released, since the view's own record could not be had next.
ReadmeLine* ReadLines(int handle, char* block, uint32_t blockSize) {
  // A read error ends the text like the end of the file: the lines read so far are shown.
  FileStream stream;
  StreamOpen(&stream, handle, true);
  ReadmeLine* first = nullptr;
  ReadmeLine** tail = &first;
  char* end = block;
  uint32_t room = blockSize;
  for (;;) {
    int n = 0;
    if (room >= 3) {
      int max = room - 2 < uint32_t(kReadChars) ? int(room - 2) : kReadChars;
      n = ReadLine(&stream, end, max);
    }
    auto* line = static_cast<ReadmeLine*>(HeapAlloc(sizeof(ReadmeLine)));
    if (!line) {
      FreeLines(first);
      return nullptr;
    }
    *tail = line;
    tail = &line->next;
    line->text = end;
    // The view shows the closing empty item as a blank last line.
    if (n == 0) {
      end[0] = '\0';
      return first;
    }
    uint32_t used = uint32_t(n);
    if (end[n - 1] == '\n') {
      end[n - 1] = '\0';
    } else {
      end[n] = '\0';
      ++used;
    }
    end += used;
    room -= used;
  }
}

// Makes the destination the current drive and directory (DOS 0Eh and 3Bh); in
// add-printers mode no drive was chosen and the start drive stays current.
void EnterDestination() {
  if (destDriveNumber > 0) DosSetDrive(destDriveNumber - 1);
  DosChangeDir(destPath);
}

}  // namespace

void ViewReadme() {
  ShowStep("View Readme");
  ClearWorkArea();
  if (freshInstall) {
    ScrPrintf("There is a special file that has been copied for you which\r");
    ScrPrintf("contains information about Tarnwell 3 that may not be\r");
    ScrPrintf("included in the manual.  This file is named, README.\r\r");
  }
  ScrPrintf("Would you like to view the README file? (Y/N):%z");
  ShowCursor();
  if (!AnswerYesNo()) {
    ShowKeyHelp(2);
    return;
  }
  ScrPrintf("Y");

  if (destIsFloppy) {
    ScrPrintf("%pPlace your new Program Disk in drive %g: and press %[ Enter ]:%z", 10, 15,
              destDrive, kAttrReverse);
    char readmePath[kPathSize];
    std::memcpy(readmePath, destPath, kPathSize);
    readmePath[kPathSize - 1] = '\0';
    AppendPath(readmePath, kReadmeName);
    AnnounceDisk(destDrive, kWaitFile, readmePath, "new Program Disk");
    WaitForEnter();
    EnterDestination();
    while (!FileExists(kReadmeName)) ShowMessage(kWrongDisk);
    AnnounceDisk(destDrive, kWaitNone, nullptr, nullptr);
    ScrPrintf("%p%r ", 10, 15, 60);
  } else {
    EnterDestination();
  }

  int32_t size = FileSizeByName(kReadmeName);
  uint32_t blockSize = uint32_t(size) + kSlack;
  char* block = nullptr;
  if (size >= 0 && blockSize <= 0xFFFF) block = static_cast<char*>(HeapAlloc(blockSize));
  if (!block) {
    ShowMessage(kNoMemory);
    return;
  }

  int handle = DosOpen(kReadmeName, 0);
  if (handle < 0) {
    ShowMessage("The README file was not found!");
    HeapFree(block);
    ShowKeyHelp(2);
    return;
  }
  ReadmeLine* lines = ReadLines(handle, block, blockSize);
  DosClose(handle);
  if (!lines) {
    HeapFree(block);
    ShowMessage(kNoMemory);
    ShowKeyHelp(2);
    return;
  }

  ClearWorkArea();
  ListView* view = InitList(lines, 6, 6, 68, 17, 1);
  ShowStep("View Readme");
  ShowKeyHelp(3);
  ShowCursor();
  RunList(view, nullptr, nullptr);

  FreeLines(lines);
  HideCursor();
  HeapFree(block);
  ShowKeyHelp(2);
}
