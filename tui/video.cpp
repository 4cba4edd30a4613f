/*
 * Writes characters and attributes straight into text video memory through the current window, and
 * leaves the mode, the cursor and scrolling to the BIOS. ScrInit has to come first: until it sets
 * started, the window, output and cursor calls do nothing. A window keeps its own output position,
 * attribute and cursor, in coordinates relative to its top left corner, so selecting it again
 * resumes where it stopped. Output is checked against the video region but not against the
 * window's edges. The state is per thread.
 */
#include "tui/video.h"

#include <cstring>

#include "dos/bios.h"
#include "dos/dos.h"

// Points to a caller's window or to screenWindow and owns neither, so a window must stay alive
// while it is current.
thread_local constinit Window* currentWindow;
const Rect workArea = {5, 7, 74, 22};

namespace {

// Text video memory is one 32 KB region at the segment; no store leaves it.
constexpr uint32_t kVideoBytes = 0x8000;

thread_local int started;
thread_local int colorDisplay;
thread_local int snowAvoid;
thread_local uint16_t videoSegment = 0xB800;
thread_local int screenColumns = 80;
thread_local uint8_t startCursorStart, startCursorEnd;
// Set by PutChars for the PutChar that follows, which puts it back to 1.
thread_local uint16_t repeatCount = 1;
thread_local Window screenWindow{};

// Host view of count bytes of video memory from offset, or null when they
// do not all lie in the video region.
uint8_t* VideoBytes(uint32_t offset, uint32_t count) {
  // Subtracting instead of adding keeps a large count from overflowing. At offset 0x7FFE a count
  // of 2 still fits and 4 does not.
  if (offset >= kVideoBytes || count > kVideoBytes - offset) return nullptr;
  return DosMemory(FarPtr{uint16_t(offset), videoSegment}, count);
}

void StoreCell(uint32_t offset, uint8_t ch, uint8_t attr) {
  if (uint8_t* p = VideoBytes(offset, 2)) {
    p[0] = ch;
    p[1] = attr;
  }
}

// A CGA shows snow when its memory is written outside a retrace: wait for the
// start of a horizontal retrace (bit 0 of the status port) before each cell.
void StoreCellInRetrace(uint32_t offset, uint8_t ch, uint8_t attr) {
  // A retrace already under way may be nearly over, so it is let pass first. Interrupts are off
  // from then on, so that no handler delays the store once the next one starts.
  while (PortIn(0x3DA) & 1) {
  }
  DisableInterrupts();
  while (!(PortIn(0x3DA) & 1)) {
  }
  StoreCell(offset, ch, attr);
  EnableInterrupts();
}

// Two bytes a cell: column 5 of row 7 on 80 columns is (560 + 5) * 2 = 1130.
uint32_t CellOffset(int col, int row) { return (uint32_t(row) * screenColumns + col) * 2; }

}  // namespace

void ResetVideoState() {
  started = 0;
  colorDisplay = 0;
  snowAvoid = 0;
  videoSegment = 0xB800;
  screenColumns = 80;
  startCursorStart = startCursorEnd = 0;
  repeatCount = 1;
  screenWindow = Window{};
  currentWindow = nullptr;
}

void ScrInit() {
  // An EGA or later answers the information call by changing BL; a CGA leaves it.
  snowAvoid = BiosEgaInfo(0x10) == 0x10 ? 1 : 0;
  uint8_t mode = 0, columns = 0;
  BiosGetVideoMode(&mode, &columns);
  screenColumns = columns;
  // Mode 7 is monochrome text, with its memory at segment 0xB000 and no snow, whatever the EGA
  // call said.
  if (mode == 7) {
    videoSegment = 0xB000;
    snowAvoid = 0;
    colorDisplay = 0;
  } else {
    videoSegment = 0xB800;
    colorDisplay = 1;
    if (mode != 3) {
      BiosSetVideoMode(3);
      screenColumns = 80;
    }
  }
  // Offsets are counted from the start of the region and the cursor calls name page 0, so page 0
  // must be the one on display.
  BiosSelectPage(0);
  uint8_t row = 0, col = 0;
  BiosGetCursor(0, &row, &col, &startCursorStart, &startCursorEnd);
  // Has to precede OpenWindow, which refuses to work before the start. The cursor shape was read
  // earlier because OpenWindow copies it.
  started = 1;
  Rect screen = {0, 0, uint8_t(screenColumns - 1), 24};
  // Gives the screen window no predecessor; a second ScrInit would otherwise be able to link it to
  // itself.
  currentWindow = nullptr;
  OpenWindow(&screenWindow, &screen);
}

void SetColorDisplay(int flag) {
  if (started) colorDisplay = flag;
}

int ScreenColumns() { return screenColumns; }
int SnowAvoidance() { return snowAvoid; }

// Returns 1 on success and 0 before ScrInit or for a null argument. The window becomes current at
// once, because SetOutputPos below works on the current one. What is on the screen stays as it is.
int OpenWindow(Window* w, const Rect* r) {
  if (!started || !w || !r) return 0;
  w->prev = currentWindow;
  currentWindow = w;
  w->left = r->left;
  w->top = r->top;
  w->right = r->right;
  w->bottom = r->bottom;
  w->outCol = w->outRow = w->leftMargin = 0;
  w->tabWidth = 8;
  w->cursorVisible = 1;
  w->curCol = w->curRow = 0;
  w->videoPtr.segment = videoSegment;
  SetOutputPos(0, 0);
  w->fillAttr = w->textAttr = 7;
  w->cursorStart = startCursorStart;
  w->cursorEnd = startCursorEnd;
  SelectWindow(w);
  return 1;
}

void SelectWindow(Window* w) {
  if (!started) return;
  // Null selects the whole screen.
  if (!w) w = &screenWindow;
  currentWindow = w;
  SetCursor(w->curCol, w->curRow);
  if (w->cursorVisible == 1)
    ShowCursor();
  else
    HideCursor();
}

void PutChar(int ch) {
  if (!started || !currentWindow) return;
  Window* w = currentWindow;
  // Only the low byte counts, so a repeat of 0 or 256 writes nothing and 255 is the most.
  int n = repeatCount & 0xFF;
  repeatCount = 1;
  if (n == 0) return;
  uint8_t attr = w->textAttr;
  uint32_t offset = w->videoPtr.offset;
  if (snowAvoid) {
    for (int i = 0; i < n; ++i) StoreCellInRetrace(offset + 2u * i, uint8_t(ch), attr);
  } else {
    // One block store; cells that would fall outside the video region are dropped.
    uint32_t fit = offset < kVideoBytes ? (kVideoBytes - offset) / 2 : 0;
    uint32_t cells = uint32_t(n) < fit ? uint32_t(n) : fit;
    if (uint8_t* p = VideoBytes(offset, cells * 2)) {
      for (uint32_t i = 0; i < cells; ++i) {
        p[2 * i] = uint8_t(ch);
        p[2 * i + 1] = attr;
      }
    }
  }
  // The position moves on by the full count even where cells were dropped, and past the right edge
  // it runs on into the next screen row.
  w->videoPtr.offset = uint16_t(offset + 2u * n);
  w->outCol = uint8_t(w->outCol + n);
}

void PutChars(int ch, int count) {
  if (!started) return;
  repeatCount = uint16_t(count);
  PutChar(ch);
}

void PutText(const char* text, size_t n) {
  if (!started) return;
  // Leaves the count as a PutChar would, so none set earlier carries over.
  repeatCount = 1;
  if (!currentWindow) return;
  Window* w = currentWindow;
  uint8_t attr = w->textAttr;
  uint16_t offset = w->videoPtr.offset;
  // The common case: the whole run lies inside the region, looked up once.
  uint8_t* p = snowAvoid || offset + 2 * n > kVideoBytes ? nullptr : VideoBytes(offset, 2 * n);
  if (p) {
    for (size_t i = 0; i < n; ++i) {
      p[2 * i] = uint8_t(text[i]);
      p[2 * i + 1] = attr;
    }
    w->videoPtr.offset = uint16_t(offset + 2 * n);
    w->outCol = uint8_t(w->outCol + n);
    return;
  }
  // Otherwise the region is looked up once and each cell is checked against it.
  uint8_t* video = snowAvoid ? nullptr : VideoBytes(0, kVideoBytes);
  for (size_t i = 0; i < n; ++i) {
    uint8_t ch = uint8_t(text[i]);
    if (snowAvoid) {
      StoreCellInRetrace(offset, ch, attr);
    } else if (video && offset + 2u <= kVideoBytes) {
      video[offset] = ch;
      video[offset + 1] = attr;
    }
    offset = uint16_t(offset + 2);
  }
  w->videoPtr.offset = offset;
  w->outCol = uint8_t(w->outCol + n);
}

// The monochrome mapping keeps bright and normal apart and turns every
// background colour or blink into inverse video.
void SetAttr(int attr) {
  if (!started || !currentWindow) return;
  uint8_t a = uint8_t(attr);
  if (!colorDisplay) {
    // 0x03 becomes 0x07 and 0x0E becomes 0x0F, while 0x4F has a background and ends as 0x70.
    a |= 7;
    if (a >= 0x10) a = kAttrReverse;
  }
  currentWindow->textAttr = a;
}

void SetOutputPos(int col, int row) {
  if (!started || !currentWindow) return;
  Window* w = currentWindow;
  w->outCol = uint8_t(col);
  w->outRow = uint8_t(row);
  // Window coordinates become absolute here; neither is checked against the right or bottom edge.
  uint8_t absRow = uint8_t(row + w->top);
  uint8_t absCol = uint8_t(col + w->left);
  w->videoPtr.offset = uint16_t(CellOffset(absCol, absRow));
}

void GetOutputPos(int* col, int* row) {
  int c = 0, r = 0;
  if (started && currentWindow) {
    c = currentWindow->outCol;
    r = currentWindow->outRow;
  }
  if (col) *col = c;
  if (row) *row = r;
}

void HideCursor() {
  if (!started || !currentWindow) return;
  currentWindow->cursorVisible = 0;
  // Bit 5 of the start line switches the cursor off. The window's own shape is kept for
  // ShowCursor.
  BiosSetCursorShape(0x20, 0x00);
}

void ShowCursor() {
  if (!started || !currentWindow) return;
  currentWindow->cursorVisible = 1;
  BiosSetCursorShape(currentWindow->cursorStart, currentWindow->cursorEnd);
}

// Separate from the output position: writing text does not move the cursor.
void SetCursor(int col, int row) {
  if (!started || !currentWindow) return;
  Window* w = currentWindow;
  w->curCol = uint8_t(col);
  w->curRow = uint8_t(row);
  BiosSetCursorPos(0, uint8_t(row + w->top), uint8_t(col + w->left));
}

void GetCursorShape(int* start, int* end) {
  int s = 0, e = 0;
  if (started && currentWindow) {
    s = currentWindow->cursorStart;
    e = currentWindow->cursorEnd;
  }
  if (start) *start = s;
  if (end) *end = e;
}

// The BIOS shows the new shape even while the window counts its cursor hidden.
void SetCursorShape(int start, int end) {
  if (!started || !currentWindow) return;
  currentWindow->cursorStart = uint8_t(start);
  currentWindow->cursorEnd = uint8_t(end);
  BiosSetCursorShape(uint8_t(start), uint8_t(end));
}

unsigned RegionSize(const Rect* r) {
  // Four header bytes and two per cell: columns 5 to 74 and rows 6 to 22 take 70 * 17 * 2 + 4 =
  // 2384.
  uint8_t width = uint8_t(r->right - r->left + 1);
  uint8_t height = uint8_t(r->bottom - r->top + 1);
  return unsigned(width) * height * 2 + 4;
}

// buffer must hold RegionSize(r) bytes. The header records place and size, so RestoreRegion needs
// nothing else.
void SaveRegion(const Rect* r, uint8_t* buffer) {
  uint8_t width = uint8_t(r->right - r->left + 1);
  uint8_t height = uint8_t(r->bottom - r->top + 1);
  buffer[0] = r->left;
  buffer[1] = r->top;
  buffer[2] = width;
  buffer[3] = height;
  uint8_t* out = buffer + 4;
  for (int i = 0; i < height; ++i, out += width * 2) {
    const uint8_t* row = VideoBytes(CellOffset(r->left, r->top + i), width * 2u);
    if (row) {
      std::memcpy(out, row, width * 2u);
    } else {
      // Rows outside video memory are stored as blanks, so the buffer is filled completely either
      // way.
      for (int c = 0; c < width; ++c) {
        out[2 * c] = ' ';
        out[2 * c + 1] = 0x07;
      }
    }
  }
}

void RestoreRegion(const uint8_t* buffer) {
  uint8_t left = buffer[0], top = buffer[1], width = buffer[2], height = buffer[3];
  const uint8_t* in = buffer + 4;
  for (int i = 0; i < height; ++i, in += width * 2) {
    if (uint8_t* row = VideoBytes(CellOffset(left, top + i), width * 2u))
      std::memcpy(row, in, width * 2u);
  }
}

void ClearArea(const Rect* r, int attr) {
  if (!started || !r) return;
  // A scroll by 0 lines makes the BIOS blank the whole rectangle, given here in absolute
  // coordinates.
  BiosScrollUp(0, uint8_t(attr), r->top, r->left, r->bottom, r->right);
}

void ScrollWindow(int lines) {
  if (!started || !currentWindow) return;
  Window* w = currentWindow;
  BiosScrollUp(uint8_t(lines), w->fillAttr, w->top, w->left, w->bottom, w->right);
}
