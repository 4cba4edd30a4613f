#pragma once

// The video layer: windows, direct output into video memory, the cursor,
// blanking, scrolling, and saving and restoring regions of the screen.

#include <cstddef>
#include <cstdint>

#include "machine/far_ptr.h"

// The attribute bytes the program passes; the start-up maps each of them to
// normal, bright or reverse on every display.
constexpr int kAttrNormal = 0x07;
constexpr int kAttrBright = 0x0F;        // file names on the status line
constexpr int kAttrReverse = 0x70;       // key names, the highlighted list row
constexpr int kAttrCaption = 0x03;       // captions, disk names, commands to type
constexpr int kAttrField = 0x30;         // an input field
constexpr int kAttrErrorBox = 0x4F;      // the error box, the critical-error box
constexpr int kAttrCriticalKeys = 0x4B;  // the critical-error box's key letters
constexpr int kAttrTitleBox = 0x60;
constexpr int kAttrTitle = 0x6E;
constexpr int kAttrVersion = 0x6F;
constexpr int kAttrCompleted = 0x0E;  // the completion heading
constexpr int kAttrAborted = 0x0C;    // the abort heading

struct Rect {
  uint8_t left, top, right, bottom;  // inclusive, absolute
};

struct Window {
  Window* prev;
  uint8_t left, top, right, bottom;
  uint8_t outCol, outRow;
  machine::FarPtr videoPtr;
  uint8_t leftMargin;
  uint8_t tabWidth;
  uint8_t fillAttr;
  uint8_t textAttr;
  uint8_t cursorStart, cursorEnd;
  uint8_t cursorVisible;
  uint8_t curCol, curRow;
};

extern thread_local constinit Window* currentWindow;
extern const Rect workArea;  // {5, 7, 74, 22}

void ScrInit();
void SetColorDisplay(int flag);
int OpenWindow(Window* w, const Rect* r);
void SelectWindow(Window* w);
void PutChar(int ch);
void PutChars(int ch, int count);
// The n characters of text at the output position, as n calls of PutChars(ch, 1) put them.
void PutText(const char* text, size_t n);
void SetAttr(int attr);
void SetOutputPos(int col, int row);
void GetOutputPos(int* col, int* row);
void HideCursor();
void ShowCursor();
void SetCursor(int col, int row);
void GetCursorShape(int* start, int* end);
void SetCursorShape(int start, int end);
unsigned RegionSize(const Rect* r);
void SaveRegion(const Rect* r, uint8_t* buffer);
void RestoreRegion(const uint8_t* buffer);
void ClearArea(const Rect* r, int attr);
void ScrollWindow(int lines);

// Character columns of the text mode in force (80 after start-up).
int ScreenColumns();
// 1 when every cell store waits for a horizontal retrace (a CGA).
int SnowAvoidance();
// Part of ResetProgramState (install/state.h).
void ResetVideoState();
