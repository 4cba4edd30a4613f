/*
 * Shows one-line message boxes and a help page, each waiting for Enter before it gives the screen
 * back. A message box is simply blanked afterwards, whereas HelpMsg saves the cells it covers and
 * restores them. Its save buffer is allocated on first use and kept for later calls until
 * ResetHelpState drops it.
 */
#include "tui/message.h"

#include <cstdint>
#include <cstring>

#include "dos/dos.h"
#include "dos/heap.h"
#include "install/abort.h"
#include "install/frame.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

Rect helpRect;
uint8_t* savBuf;

void WaitForEnter() {
  while (GetKey("") != kKeyEnter) {
  }
}

// The box of ShowMessage and ShowPrompt: rows 19 to 22, centred on 80 columns.
void ShowBox(const char* text, int attr, bool beep) {
  int wasVisible = currentWindow ? currentWindow->cursorVisible : 0;
  if (beep) DosDirectOut(7);
  // Four columns on each side hold an outer blank, the border and two inner blanks: a 20-character
  // text gives width 28, left 26 and text from column 30.
  int width = int(std::strlen(text)) + 8;
  int left = (80 - width) / 2;
  ScrPrintf("%c%ws", attr, left, 19, width, 4);
  ScrPrintf("%p%l%s\r", left + 4, 20, text);
  ScrPrintf("Press %[ Enter ] to continue:%z", 0x70);
  if (beep) {
    FlushKeys();
    ShowCursor();
  } else {
    ShowCursor();
    FlushKeys();
  }
  WaitForEnter();
  if (wasVisible == 0) HideCursor();
  ScrPrintf("%c%w", 7, left, 19, width, 4);
}

}  // namespace

void ResetHelpState() {
  helpRect = Rect{};
  savBuf = nullptr;
}

void ShowMessage(const char* text) {
  if (text) ShowBox(text, 0x4F, true);
}

void ShowPrompt(const char* text) {
  if (text) ShowBox(text, 0x03, false);
}

void HelpMsg(const char* const* lines) {
  ShowKeyHelp(0);
  if (!savBuf) {
    helpRect = Rect{5, 6, 74, 22};
    savBuf = static_cast<uint8_t*>(HeapAlloc(RegionSize(&helpRect)));
    if (!savBuf) AbortInstall(kOutOfMemory, "HelpMsg.savBuf");
  }
  // Saving must come before ClearArea, which overwrites these cells. The saved region starts at
  // row 6, one above workArea.
  SaveRegion(&helpRect, savBuf);
  ClearArea(&workArea, 7);
  ShowStep("Help");
  ScrPrintf("%c%p", 7, helpRect.left + 4, helpRect.top + 2);
  for (const char* const* line = lines; line && *line; ++line) {
    PaintHelpText(*line);
    int col, row;
    GetOutputPos(&col, &row);
    SetOutputPos(helpRect.left + 4, row + 1);
  }
  ScrPrintf("%c%pPress %c Enter %c to continue:%z", 7, 26, 21, 0x70, 7);
  FlushKeys();
  while (GetKey(nullptr) != kKeyEnter) {
  }
  RestoreRegion(savBuf);
  ShowKeyHelp(1);
}

void PaintHelpText(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '[':
        // The brackets become highlighted blanks, so [Esc] still takes five columns. Here the
        // attribute is set before the blank, at ']' after it, which keeps both blanks inside the
        // highlight.
        SetAttr(0x70);
        PutChars(' ', 1);
        break;
      case ']':
        PutChars(' ', 1);
        SetAttr(7);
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
