/*
 * Shows a linked list of items in a scrolling view and lets the user move through it or pick one.
 * RunList repeats three steps: draw, read a key, move. ListUp and ListDown change only the
 * indices; DrawList then walks the links to find the matching topItem and currentItem, so it must
 * run after a move before either pointer is used.
 */
#include "tui/list_view.h"

#include <cstring>

#include "dos/heap.h"
#include "install/abort.h"
#include "install/frame.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

// An item begins with the link to the next item and the pointer to its text;
// the rest of the record is the owner's.
void* NextItem(void* item) {
  void* next;
  std::memcpy(&next, item, sizeof next);
  return next;
}

const char* ItemText(void* item) {
  const char* text;
  std::memcpy(&text, static_cast<char*>(item) + sizeof(void*), sizeof text);
  return text ? text : "";
}

// Moves to the next item below the current one that begins with letter,
// wrapping to the top; stays when no other item does.
void FindLetter(ListView* view, unsigned letter) {
  void* item = view->currentItem;
  // d counts the steps from the current item. With currentIndex 3 of 5 items it goes to 1, then
  // wraps to -3 and climbs; 0 means the search is back at its start.
  int d = 0;
  for (;;) {
    item = NextItem(item);
    ++d;
    if (!item) {
      item = view->items;
      d = -view->currentIndex;
    }
    if (d == 0) break;
    if (static_cast<unsigned char>(AsciiUpper(ItemText(item)[0])) == letter) break;
  }
  if (d < 0)
    ListUp(view, -d);
  else
    ListDown(view, d);
}

}  // namespace

ListView* InitList(void* items, int textColumn, int row, int width, int height, int displayOnly) {
  ListView* view = static_cast<ListView*>(HeapAlloc(sizeof(ListView)));
  if (!view) AbortInstall(kOutOfMemory, "InitList");
  // One column left of the text, because every row starts with a blank.
  view->column = int16_t(textColumn - 1);
  view->row = int16_t(row);
  view->displayOnly = int16_t(displayOnly);
  view->width = int16_t(width);
  view->height = int16_t(height);
  view->items = items;
  view->currentItem = items;
  int count = 0;
  // The cap keeps the count within int16_t.
  for (void* item = items; item && count < 0x7FFF; item = NextItem(item)) ++count;
  view->count = int16_t(count);
  return view;
}

void DrawListFrame(ListView* view) {
  if (view->displayOnly) return;
  // For width 10 and text column 20 the rows fill columns 19 to 30 and the frame stands at 17 and
  // 32.
  ScrPrintf("%c%ws", kAttrNormal, view->column - 2, view->row - 1, view->width + 6,
            view->height + 2);
}

void DrawList(ListView* view) {
  void* item = view->items;
  for (int i = 0; item; ++i, item = NextItem(item)) {
    if (i == view->topIndex) view->topItem = item;
    if (i == view->currentIndex) view->currentItem = item;
  }
  ScrPrintf("%p%l", view->column, view->row);
  // The row holds 81 characters of text; wider texts are cut.
  char shown[82];
  item = view->topItem;
  for (int n = 0; n < view->height && item; ++n, item = NextItem(item)) {
    bool current = item == view->currentItem;
    if (current) SetCursor(view->column, view->row + n);
    SetAttr(current && !view->displayOnly ? kAttrReverse : kAttrNormal);
    size_t len = strnlen(ItemText(item), sizeof shown - 1);
    if (view->width >= 0 && len > size_t(view->width)) len = size_t(view->width);
    std::memcpy(shown, ItemText(item), len);
    shown[len] = '\0';
    ScrPrintf(" %*s \r", view->width, shown);
  }
}

void ListUp(ListView* view, int n) {
  int target = view->currentIndex - n;
  if (target < 0) target = 0;
  if (view->topIndex > target) {
    // The view moves by n too, so the current item keeps its screen row: top 10, current 12, n 5
    // gives top 5, current 7.
    int top = view->topIndex - n;
    view->topIndex = int16_t(top < 0 ? 0 : top);
  }
  view->currentIndex = int16_t(target);
}

void ListDown(ListView* view, int n) {
  int target = view->currentIndex + n;
  if (target >= view->count) target = view->count - 1;
  if (target - view->topIndex >= view->height) {
    int top = view->topIndex + n;
    // Near the end the target goes on the last row instead: 12 items, height 5, top 5, n 5, target
    // 11 gives top 7, not 10.
    if (top + view->height > view->count) top = target - view->height + 1;
    view->topIndex = int16_t(top);
  }
  view->currentIndex = int16_t(target);
}

void* RunList(ListView* view, HelpFunction help, const char* caption) {
  // An empty list stops here; ListDown would otherwise set its index to -1.
  if (!view || view->count == 0) return nullptr;
  DrawListFrame(view);
  // Keys typed before the list appeared must not pick an item.
  FlushKeys();
  for (;;) {
    DrawList(view);
    KeyCode k = GetKey("");
    // Esc means Home in selection mode; Enter means Alt-H in display-only mode.
    if (k == kKeyEsc && !view->displayOnly) k = kKeyHome;
    // So a display-only list ends with Esc and a null result, never with an item.
    if (k == kKeyEnter && view->displayOnly) k = kKeyAltH;
    switch (k) {
      case kKeyHome:
        ListUp(view, view->currentIndex);
        break;
      case kKeyEnd:
        ListDown(view, view->count);
        break;
      case kKeyUp:
        ListUp(view, 1);
        break;
      case kKeyDown:
        ListDown(view, 1);
        break;
      case kKeyPgUp:
        ListUp(view, view->height);
        break;
      case kKeyPgDn:
        ListDown(view, view->height);
        break;
      case kKeyEnter:
        return view->currentItem;
      case kKeyEsc:
        return nullptr;
      case kKeyAltH:
        if (help) {
          help();
          // The help page may have replaced the step's caption.
          ShowStep(caption);
        }
        break;
      default: {
        unsigned letter = static_cast<unsigned char>(AsciiUpper(char(k & 0xFF)));
        if (!view->displayOnly && letter >= 'A' && letter <= 'Z') FindLetter(view, letter);
        break;
      }
    }
  }
}
