#include "tui/keys.h"

#include <cstring>

#include "dos/bios.h"
#include "dos/dos.h"
#include "install/abort.h"
#include "tui/printf.h"
#include "tui/video.h"

namespace {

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
    if (ch >= 'a' && ch <= 'z') ch -= 0x20;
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

KeyCode EditLine(char* buffer, int width, int capacity, const char* filter) {
  if (!buffer || capacity < 1) return kKeyEsc;
  // The copy for Esc lives here, not on the heap, so editing never fails for memory.
  static char saved[kLineSize];
  int maxLen = capacity - 1;
  int len = int(strnlen(buffer, size_t(capacity)));
  if (len > maxLen) {
    len = maxLen;
    buffer[len] = '\0';
  }
  int savedLen = len < kLineSize - 1 ? len : kLineSize - 1;
  std::memcpy(saved, buffer, size_t(savedLen));
  saved[savedLen] = '\0';

  if (width < 1) width = 1;
  int w1 = width - 1;
  int pos = len;
  int first = pos < w1 ? 0 : pos - w1;
  int col, row;
  GetOutputPos(&col, &row);
  bool insert = false;
  int s0, e;
  GetCursorShape(&s0, &e);
  SetCursorShape(e - 1, e);

  bool redraw = true;
  KeyCode k;
  for (;;) {
    len = int(std::strlen(buffer));
    if (redraw) {
      PutField(buffer + (first < len ? first : len), col, row, width);
      redraw = false;
    }
    SetCursor(col + pos - first, row);
    k = ReadKey(filter);
    if (k == kKeyEnter) break;
    if (k == kKeyEsc) {
      std::memcpy(buffer, saved, size_t(savedLen) + 1);
      break;
    }
    switch (k) {
      case kKeyLeft:
        if (pos > 0) {
          --pos;
          if (pos < first) {
            --first;
            redraw = true;
          }
        }
        break;
      case kKeyRight:
        if (pos < len) {
          ++pos;
          if (pos - first > w1) {
            ++first;
            redraw = true;
          }
        }
        break;
      case kKeyHome:
        pos = first = 0;
        redraw = true;
        break;
      case kKeyEnd:
        pos = len;
        first = len < w1 ? 0 : len - w1;
        redraw = true;
        break;
      case kKeyBackspace:
        if (pos > 0) {
          std::memmove(buffer + pos - 1, buffer + pos, size_t(len - pos) + 1);
          --pos;
          if (pos < first) {
            first -= w1 / 2;
            if (first < 0) first = 0;
          }
          redraw = true;
        }
        break;
      case kKeyDel:
        if (pos < len) {
          std::memmove(buffer + pos, buffer + pos + 1, size_t(len - pos));
          redraw = true;
        }
        break;
      case kKeyCtrlEnd:
        buffer[pos] = '\0';
        redraw = true;
        break;
      case kKeyCtrlHome:
        if (pos > 0) {
          std::memmove(buffer, buffer + pos, size_t(len - pos) + 1);
          pos = first = 0;
          redraw = true;
        }
        break;
      case kKeyIns:
        insert = !insert;
        SetCursorShape(insert ? 0 : e - 1, e);
        break;
      default: {
        unsigned ch = k & 0xFF;
        if (IsControl(ch) || ch >= 0x80) {
          // Ctrl-C comes here too: DOS runs the break raised by ReadKey at this output.
          Beep();
          break;
        }
        bool went = false;
        if (insert) {
          if (len < maxLen) {
            std::memmove(buffer + pos + 1, buffer + pos, size_t(len - pos) + 1);
            buffer[pos] = char(ch);
            went = true;
          }
        } else if (pos < maxLen) {
          if (pos == len) buffer[pos + 1] = '\0';
          buffer[pos] = char(ch);
          went = true;
        }
        if (went) {
          ++pos;
          if (pos - first > w1) ++first;
          redraw = true;
        }
        break;
      }
    }
  }
  SetCursorShape(s0, e);
  return k;
}
