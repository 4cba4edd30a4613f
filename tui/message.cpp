#include "tui/message.h"

#include <cstdint>
#include <cstring>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "dos/heap.h"
#include "install/abort.h"
#include "install/frame.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

thread_local Rect helpRect;
thread_local uint8_t* savBuf;

// The widest text whose box still fits the 80 columns.
constexpr int kMaxText = 80 - 8;

// The columns of rows 19 to 22 that a wide box covers outside the work area
// hold the frame: they are saved before the box is drawn and put back after it.
class FrameStrips {
 public:
  FrameStrips(int boxLeft, int boxRight) {
    Save(boxLeft, workArea.left - 1, left_);
    Save(workArea.right + 1, boxRight, right_);
  }
  void Restore() const {
    if (left_[2]) RestoreRegion(left_);
    if (right_[2]) RestoreRegion(right_);
  }

 private:
  // The work area stands five columns in from either side of the screen.
  static constexpr int kMaxColumns = 5;
  static void Save(int from, int to, uint8_t* buffer) {
    buffer[2] = 0;
    if (from > to || to - from + 1 > kMaxColumns) return;
    Rect r{uint8_t(from), 19, uint8_t(to), 22};
    SaveRegion(&r, buffer);
  }
  uint8_t left_[4 + kMaxColumns * 4 * 2] = {};
  uint8_t right_[4 + kMaxColumns * 4 * 2] = {};
};

// The box of ShowMessage and ShowPrompt: rows 19 to 22, centred on 80 columns.
// A text too wide for the screen is cut to fit.
void ShowBox(const char* text, int attr, bool beep) {
  char shown[kMaxText + 1];
  CopyBounded(shown, text, sizeof shown);
  int wasVisible = currentWindow ? currentWindow->cursorVisible : 0;
  if (beep) DosDirectOut(7);
  int width = int(std::strlen(shown)) + 8;
  int left = (80 - width) / 2;
  FrameStrips frame(left, left + width - 1);
  ScrPrintf("%c%ws", attr, left, 19, width, 4);
  ScrPrintf("%p%l%s\r", left + 4, 20, shown);
  ScrPrintf("Press %[ Enter ] to continue:%z", kAttrReverse);
  if (beep) {
    FlushKeys();
    ShowCursor();
  } else {
    ShowCursor();
    FlushKeys();
  }
  ReadUntilEnter("");
  if (wasVisible == 0) HideCursor();
  ScrPrintf("%c%w", kAttrNormal, left, 19, width, 4);
  frame.Restore();
}

}  // namespace

void ResetHelpState() {
  helpRect = Rect{};
  savBuf = nullptr;
}

void ShowMessage(const char* text) {
  if (text) ShowBox(text, kAttrErrorBox, true);
}

void ShowPrompt(const char* text) {
  if (text) ShowBox(text, kAttrCaption, false);
}

void HelpMsg(const char* const* lines) {
  ShowKeyHelp(0);
  if (!savBuf) {
    helpRect = Rect{5, 6, 74, 22};
    savBuf = static_cast<uint8_t*>(HeapAlloc(RegionSize(&helpRect)));
    if (!savBuf) AbortInstall(kOutOfMemory, "HelpMsg.savBuf");
  }
  SaveRegion(&helpRect, savBuf);
  ClearArea(&workArea, kAttrNormal);
  ShowStep("Help");
  ScrPrintf("%c%p", kAttrNormal, helpRect.left + 4, helpRect.top + 2);
  for (const char* const* line = lines; line && *line; ++line) {
    PaintHelpText(*line);
    int col, row;
    GetOutputPos(&col, &row);
    SetOutputPos(helpRect.left + 4, row + 1);
  }
  ScrPrintf("%c%pPress %c Enter %c to continue:%z", kAttrNormal, 26, 21, kAttrReverse, kAttrNormal);
  FlushKeys();
  ReadUntilEnter(nullptr);
  RestoreRegion(savBuf);
  ShowKeyHelp(1);
}

void PaintHelpText(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '[':
        SetAttr(kAttrReverse);
        PutChars(' ', 1);
        break;
      case ']':
        PutChars(' ', 1);
        SetAttr(kAttrNormal);
        break;
      case '\r': {
        int col, row;
        GetOutputPos(&col, &row);
        SetOutputPos(currentWindow ? currentWindow->leftMargin : 0, row + 1);
        break;
      }
      default:
        PutChars(static_cast<unsigned char>(*p), 1);
        break;
    }
  }
}
