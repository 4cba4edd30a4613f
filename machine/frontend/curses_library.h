#pragma once

#include <string>

// Function-like curses macros (move, clear, timeout) would clash with C++ names.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "machine/shared_library.h"

namespace machine {

// The package that brings the library.
inline constexpr const char* kCursesPackage = "libncursesw6";

// clang-format off
#define TARN_CURSES_FUNCTIONS(X) \
  X(newterm) \
  X(delscreen) \
  X(tigetstr) \
  X(raw) \
  X(noecho) \
  X(nonl) \
  X(has_colors) \
  X(start_color) \
  X(init_pair) \
  X(endwin) \
  X(isendwin) \
  X(curs_set) \
  X(resize_term) \
  X(wclear) \
  X(werase) \
  X(setcchar) \
  X(mvwadd_wch) \
  X(mvwaddstr) \
  X(wmove) \
  X(wrefresh) \
  X(beep) \
  X(stdscr) \
  X(COLORS) \
  X(COLOR_PAIRS) \
  X(LINES) \
  X(COLS)
// clang-format on

// The functions of curses that draw the PC screen in a terminal, and the
// addresses of its variables (stdscr, LINES, COLS ...).
struct CursesLibrary {
  TARN_CURSES_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// curses, loaded at the first call: runs without a terminal never need it.
// Null with *error naming its package when it cannot be loaded.
const CursesLibrary* LoadCursesLibrary(std::string* error);

}  // namespace machine
