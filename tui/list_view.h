#pragma once

// A scrolling list of linked text items, in selection or display-only mode.
// An item is any record that begins with a link to the next record followed
// by a pointer to its zero-terminated text.

#include <cstdint>

#include "tui/keys.h"

struct ListView {
  int16_t column;  // one left of the item text
  int16_t row;
  int16_t displayOnly;
  int16_t width;
  int16_t height;
  int16_t count;
  int16_t topIndex;
  int16_t currentIndex;
  void* items;
  void* topItem;
  void* currentItem;
};

ListView* InitList(void* items, int textColumn, int row, int width, int height, int displayOnly);
void* RunList(ListView* view, HelpFunction help, const char* caption);
void DrawListFrame(ListView* view);
void DrawList(ListView* view);
void ListUp(ListView* view, int n);
void ListDown(ListView* view, int n);
