/*
 * Binds the curses functions once, in a static that the first call fills and later calls reuse.
 */
#include "machine/frontend/curses_library.h"

namespace machine {

const CursesLibrary* LoadCursesLibrary(std::string* error) {
  static const LoadedLibrary<CursesLibrary> loaded = LoadTable<CursesLibrary>(
      "libncursesw.so.6", kCursesPackage, TARN_BIND_ALL(TARN_CURSES_FUNCTIONS));
  return loaded.Get(error);
}

}  // namespace machine
