#pragma once

// Formatted output with the user interface's own directives (%c %[ %p %l %t
// %r %g %s %d %-Ns %*s %w %ws %wd %z %%).

#include <concepts>
#include <cstddef>

// One argument of ScrPrintf: a 16-bit integer or a text.
struct ScrArg {
  const char* text = nullptr;
  int value = 0;
  bool isText = false;

  template <std::integral T>
  ScrArg(T v) : value(int(v)) {}
  ScrArg(const char* t) : text(t), isText(true) {}
  ScrArg(char* t) : text(t), isText(true) {}
};

// Interprets format with the given arguments, taken left to right. A
// directive whose argument is missing or of the other kind gets 0 or "".
void ScrPrintfArgs(const char* format, const ScrArg* args, size_t count);

template <typename... A>
void ScrPrintf(const char* format, A... args) {
  const ScrArg list[] = {ScrArg(args)..., ScrArg(0)};
  ScrPrintfArgs(format, list, sizeof...(args));
}

void DrawBox(int col, int row, int width, int height, int style);
void PutField(const char* text, int col, int row, int width);
void PutPadded(const char* text, int width);
