#pragma once

// The video layer: windows, direct output into video memory, the cursor,
// blanking, scrolling, and saving and restoring regions of the screen.

#include <cstdint>

#include "machine/far_ptr.h"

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

extern Window* currentWindow;
extern const Rect workArea;  // {5, 7, 74, 22}

void ScrInit();
void SetColorDisplay(int flag);
int OpenWindow(Window* w, const Rect* r);
void SelectWindow(Window* w);
void PutChar(int ch);
void PutChars(int ch, int count);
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
