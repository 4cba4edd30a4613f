#include "tui/keys.h"

#include <cstring>

#include "dos/bios.h"
#include "dos/dos.h"
#include "install/abort.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

// Both the capacity InputLine gives EditLine and the size of the copy for Esc. A buffer passed to
// InputLine must hold 144 bytes, terminator included.
constexpr int kLineSize = 144;
const char kPathFilter[] = " \t~^*+=[]|/;\",<>?";

bool IsControl(unsigned ch) { return ch < 0x20 || ch == 0x7F; }

bool InText(const char* text, unsigned ch) {
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) == ch) return true;
  return false;
}

void Beep() { DosCharOut(7); }

}  // namespace

void FlushKeys() {
  uint16_t key;
  while (BiosKeyAvailable(&key)) BiosReadKey();
}

KeyCode ReadKey(const char* filter) {
  for (;;) {
    KeyCode k = BiosReadKey();
    // DOS acts on a Ctrl-Break pressed meanwhile at its console check.
    DosInputStatus();
    // A typed Ctrl-C goes to DOS as a Ctrl-Break, which it handles at its next check.
    if (k == kKeyCtrlC) BiosRaiseBreak();
    unsigned ch = k & 0xFF;
    if ((IsControl(ch) && ch != '\t') || !filter) return k;
    ch = static_cast<unsigned char>(AsciiUpper(char(ch)));
    bool accepted = filter[0] == '^' ? InText(filter + 1, ch) : !InText(filter, ch);
    if (accepted) return KeyCode(ch);
    Beep();
  }
}

KeyCode GetKey(const char* filter) {
  KeyCode k = ReadKey(filter);
  if (k == kKeyCtrlC) AbortInstall(kUserAbort, nullptr);
  return k;
}

KeyCode GetChoice(const char* choices, HelpFunction help) {
  for (;;) {
    // choices is the filter here and the set tested below, so unless empty it has to begin with ^;
    // otherwise ReadKey would refuse the very characters that can end the loop.
    KeyCode k = GetKey(choices);
    if (k == kKeyAltH) {
      if (help) help();
      continue;
    }
    if (!choices || !*choices) return k;
    unsigned ch = k & 0xFF;
    if (ch != 0 && InText(choices, ch)) return k;
  }
}

void ReadUntilEnter(const char* filter) {
  while (GetKey(filter) != kKeyEnter) {
  }
}

void WaitForEnter() {
  ShowCursor();
  FlushKeys();
  ReadUntilEnter("");
  HideCursor();
}

bool AnswerYesNo() { return (GetChoice("^YN", nullptr) & 0xFF) == 'Y'; }

KeyCode InputLine(char* buffer, int width) {
  if (!buffer) return kKeyEsc;
  int col, row;
  GetOutputPos(&col, &row);
  for (;;) {
    ScrPrintf("%c%p", kAttrField, col, row);
    if (EditLine(buffer, width, kLineSize, kPathFilter) == kKeyEnter) return kKeyEnter;
  }
}

namespace {

// One edit of EditLine: the text, the cursor index, the first visible index.
struct Edit {
  char* buffer;
  int maxLen;  // capacity - 1
  int w1;      // field width - 1: the cursor's furthest column
  int len;
  int pos;
  int first;
  bool insert;
  int cursorEnd;  // the bottom scan line of the window's cursor
  bool redraw;
};

void Left(Edit& e) {
  if (e.pos == 0) return;
  --e.pos;
  if (e.pos < e.first) {
    --e.first;
    e.redraw = true;
  }
}

void Right(Edit& e) {
  if (e.pos == e.len) return;
  ++e.pos;
  if (e.pos - e.first > e.w1) {
    ++e.first;
    e.redraw = true;
  }
}

void Home(Edit& e) {
  e.pos = e.first = 0;
  e.redraw = true;
}

void End(Edit& e) {
  e.pos = e.len;
  e.first = e.len < e.w1 ? 0 : e.len - e.w1;
  e.redraw = true;
}

// Scrolls back by half the field when the cursor leaves the view.
void Backspace(Edit& e) {
  if (e.pos == 0) return;
  std::memmove(e.buffer + e.pos - 1, e.buffer + e.pos, size_t(e.len - e.pos) + 1);
  --e.pos;
  if (e.pos < e.first) {
    e.first -= e.w1 / 2;
    if (e.first < 0) e.first = 0;
  }
  e.redraw = true;
}

void Delete(Edit& e) {
  if (e.pos == e.len) return;
  std::memmove(e.buffer + e.pos, e.buffer + e.pos + 1, size_t(e.len - e.pos));
  e.redraw = true;
}

void CutAfterCursor(Edit& e) {
  e.buffer[e.pos] = '\0';
  e.redraw = true;
}

void CutBeforeCursor(Edit& e) {
  if (e.pos == 0) return;
  std::memmove(e.buffer, e.buffer + e.pos, size_t(e.len - e.pos) + 1);
  e.pos = e.first = 0;
  e.redraw = true;
}

// Insert: a full block; overwrite: the cell's two bottom scan lines.
void ToggleInsert(Edit& e) {
  e.insert = !e.insert;
  SetCursorShape(e.insert ? 0 : e.cursorEnd - 1, e.cursorEnd);
}

// A character goes in at the cursor; a full text takes nothing, without a beep.
void Type(Edit& e, char ch) {
  if (e.insert) {
    if (e.len >= e.maxLen) return;
    std::memmove(e.buffer + e.pos + 1, e.buffer + e.pos, size_t(e.len - e.pos) + 1);
  } else {
    if (e.pos >= e.maxLen) return;
    if (e.pos == e.len) e.buffer[e.pos + 1] = '\0';
  }
  e.buffer[e.pos] = ch;
  ++e.pos;
  if (e.pos - e.first > e.w1) ++e.first;
  e.redraw = true;
}

struct EditKey {
  KeyCode key;
  void (*act)(Edit&);
};

const EditKey kEditKeys[] = {
    {kKeyLeft, Left},
    {kKeyRight, Right},
    {kKeyHome, Home},
    {kKeyEnd, End},
    {kKeyBackspace, Backspace},
    {kKeyDel, Delete},
    {kKeyCtrlEnd, CutAfterCursor},
    {kKeyCtrlHome, CutBeforeCursor},
    {kKeyIns, ToggleInsert},
};

void Act(Edit& e, KeyCode k) {
  for (const EditKey& row : kEditKeys) {
    if (row.key != k) continue;
    row.act(e);
    return;
  }
  unsigned ch = k & 0xFF;
  // Ctrl-C comes here too: DOS runs the break raised by ReadKey at this output.
  if (IsControl(ch) || ch >= 0x80)
    Beep();
  else
    Type(e, char(ch));
}

}  // namespace

KeyCode EditLine(char* buffer, int width, int capacity, const char* filter) {
  if (!buffer || capacity < 1) return kKeyEsc;
  // The copy for Esc lives here, not on the heap, so editing never fails for memory.
  static thread_local char saved[kLineSize];
  Edit e{};
  e.buffer = buffer;
  e.maxLen = capacity - 1;
  e.len = int(strnlen(buffer, size_t(capacity)));
  if (e.len > e.maxLen) {
    e.len = e.maxLen;
    buffer[e.len] = '\0';
  }
  int savedLen = e.len < kLineSize - 1 ? e.len : kLineSize - 1;
  std::memcpy(saved, buffer, size_t(savedLen));
  saved[savedLen] = '\0';

  e.w1 = (width < 1 ? 1 : width) - 1;
  e.pos = e.len;
  e.first = e.pos < e.w1 ? 0 : e.pos - e.w1;
  int col, row;
  GetOutputPos(&col, &row);
  int cursorStart;
  GetCursorShape(&cursorStart, &e.cursorEnd);
  SetCursorShape(e.cursorEnd - 1, e.cursorEnd);

  e.redraw = true;
  KeyCode k;
  for (;;) {
    e.len = int(std::strlen(buffer));
    if (e.redraw) {
      PutField(buffer + (e.first < e.len ? e.first : e.len), col, row, e.w1 + 1);
      e.redraw = false;
    }
    SetCursor(col + e.pos - e.first, row);
    k = ReadKey(filter);
    if (k == kKeyEnter) break;
    if (k == kKeyEsc) {
      std::memcpy(buffer, saved, size_t(savedLen) + 1);
      break;
    }
    Act(e, k);
  }
  SetCursorShape(cursorStart, e.cursorEnd);
  return k;
}
