/*
 * Interprets the user interface's format strings and turns their directives into calls of the
 * video layer on the current window. Attribute, output position, left margin and tab width live in
 * that window and so last from one call to the next, while the repeat count and the attribute
 * saved by %[ end with the call. DrawBox and PutField are themselves written as format strings, so
 * %w comes back into the interpreter one level deeper. Without a current window nothing is
 * written.
 */
#include "tui/printf.h"

#include <cstdint>
#include <cstring>

#include "tui/video.h"

namespace {

// Top-left, top, top-right, left, inside, right, bottom-left, bottom, bottom-right.
const uint8_t boxStyles[3][9] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xC4, 0xBF, 0xB3, 0x20, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0x20, 0xBA, 0xC8, 0xCD, 0xBC},
};

// The argument list, read strictly left to right; a missing argument or one
// of the other kind reads as 0 or "".
class ArgReader {
 public:
  ArgReader(const ScrArg* args, size_t count) : args_(args), count_(count) {}

  int Int() {
    if (next_ >= count_) return 0;
    // An argument of the wrong kind is used up all the same, so the ones after it keep their
    // places.
    const ScrArg& a = args_[next_++];
    return a.isText ? 0 : a.value;
  }
  const char* Text() {
    if (next_ >= count_) return "";
    const ScrArg& a = args_[next_++];
    return a.isText && a.text ? a.text : "";
  }

 private:
  const ScrArg* args_;
  size_t count_;
  size_t next_ = 0;
};

void WriteText(const char* text) { PutText(text, std::strlen(text)); }

// Format characters that are no plain text to copy.
bool IsPlain(char c) {
  return c != '\0' && c != '%' && c != ']' && c != '\r' && c != '\n' && c != '\t' && c != '\b';
}

void WriteDecimal(int value) {
  // Only the low 16 bits count, as a signed number: 40000 prints as -25536. The digits come out
  // lowest first and are written backwards.
  int v = int16_t(value);
  char digits[8];
  int n = 0;
  unsigned magnitude = v < 0 ? unsigned(-v) : unsigned(v);
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (v < 0) PutChars('-', 1);
  while (n > 0) PutChars(digits[--n], 1);
}

void NewLine(int col) {
  int c, row;
  GetOutputPos(&c, &row);
  SetOutputPos(col, row + 1);
}

}  // namespace

void ScrPrintfArgs(const char* format, const ScrArg* args, size_t count) {
  Window* w = currentWindow;
  if (!w || !format) return;
  ArgReader arg(args, count);
  int repeat = 1;
  bool savedPending = false;
  uint8_t savedAttr = 0;

  for (const char* p = format; *p; ++p) {
    unsigned char b = static_cast<unsigned char>(*p);
    if (b == '%') {
      ++p;
      switch (*p) {
        case '\0':
          // A lone % ends the output here; the loop's own step would run past the terminator.
          return;
        case 'c':
          SetAttr(arg.Int());
          break;
        case '[':
          savedAttr = w->textAttr;
          savedPending = true;
          SetAttr(arg.Int());
          break;
        case 'p': {
          // Locals fix the order: two reads inside one argument list could be evaluated either way
          // round.
          int col = arg.Int();
          int row = arg.Int();
          SetOutputPos(col, row);
          break;
        }
        case 'l':
          w->leftMargin = w->outCol;
          break;
        case 't':
          w->tabWidth = uint8_t(arg.Int());
          break;
        case 'r':
          // Holds for the next %g or printed literal character, which sets it back to 1; a %s or
          // %d in between leaves it waiting.
          repeat = arg.Int();
          break;
        case 'g':
          PutChars(uint8_t(arg.Int()), repeat);
          repeat = 1;
          break;
        case 's':
          WriteText(arg.Text());
          break;
        case 'd':
          WriteDecimal(arg.Int());
          break;
        case '-': {
          int width = 0;
          while (p[1] >= '0' && p[1] <= '9') {
            ++p;
            // Testing before the multiplication keeps width at 99999 or less, so a long row of
            // digits cannot overflow.
            if (width < 10000) width = width * 10 + (*p - '0');
          }
          PutPadded(arg.Text(), width);
          if (p[1] == '\0') return;
          ++p;  // the 's'
          break;
        }
        case '*': {
          int width = arg.Int();
          PutPadded(arg.Text(), width);
          if (p[1] == '\0') return;
          ++p;  // the 's'
          break;
        }
        case 'w': {
          int style = 0;
          if (p[1] == 's') {
            style = 1;
            ++p;
          } else if (p[1] == 'd') {
            style = 2;
            ++p;
          }
          int col = arg.Int();
          int row = arg.Int();
          int width = arg.Int();
          int height = arg.Int();
          DrawBox(col, row, width, height, style);
          break;
        }
        case 'z':
          SetCursor(w->outCol, w->outRow);
          break;
        case '%':
          PutChars('%', 1);
          break;
        default:
          break;
      }
      continue;
    }
    switch (b) {
      case ']':
        if (savedPending) {
          SetAttr(savedAttr);
          savedPending = false;
        } else {
          PutChars(b, repeat);
          repeat = 1;
        }
        break;
      case '\r':
        NewLine(w->leftMargin);
        break;
      case '\n':
        NewLine(0);
        break;
      // From column 10 with tabs of 8, 6 blanks lead to column 16; from column 8 a full 8 are
      // written. A width of 0 turns tabs off.
      case '\t':
        // Tab stops count from column 0 of the window, not from the margin.
        if (w->tabWidth) PutChars(' ', w->tabWidth - w->outCol % w->tabWidth);
        break;
      case '\b':
        if (w->outCol > 0) {
          int col = w->outCol - 1;
          int row = w->outRow;
          SetOutputPos(col, row);
          PutChars(' ', 1);
          SetOutputPos(col, row);
        }
        break;
      default:
        if (repeat != 1) {
          PutChars(b, repeat);
          repeat = 1;
          break;
        }
        // A run of plain text goes out in one piece.
        size_t n = 1;
        while (IsPlain(p[n])) ++n;
        PutText(p, n);
        p += n - 1;
        break;
    }
  }
}

// width counts a blank column on either side of the frame: 20 gives blank, corner, 16 line
// characters, corner, blank. It must be at least 4, or the repeat count goes negative. The left
// margin stays at col afterwards.
void DrawBox(int col, int row, int width, int height, int style) {
  if (style < 0 || style > 2) style = 0;
  const uint8_t* c = boxStyles[style];
  ScrPrintf("%p%l %g%r%g%g \r", col, row, c[0], width - 4, c[1], c[2]);
  for (int i = 0; i < height - 2; ++i) ScrPrintf(" %g%r%g%g \r", c[3], width - 4, c[4], c[5]);
  ScrPrintf(" %g%r%g%g ", c[6], width - 4, c[7], c[8]);
}

void PutPadded(const char* text, int width) {
  if (!text) text = "";
  WriteText(text);
  int pad = width - int(std::strlen(text));
  if (pad > 0) PutChars(' ', pad);
}

void PutField(const char* text, int col, int row, int width) {
  if (!text) return;
  char shown[80];
  size_t n = std::strlen(text);
  if (width < 0) width = 0;
  if (n > size_t(width)) n = size_t(width);
  if (n > sizeof shown - 1) n = sizeof shown - 1;
  std::memcpy(shown, text, n);
  shown[n] = '\0';
  // The blank after %r fills the field: 2 characters in a width of 5 get 3 blanks, and a full
  // field gets a repeat of 0, which writes none.
  ScrPrintf("%p%s%r ", col, row, shown, width - int(n));
}
