#include "machine/frontend/curses_library.h"

namespace machine {

const CursesLibrary* LoadCursesLibrary(std::string* error) {
  static const LoadedLibrary<CursesLibrary> loaded = [] {
    SharedLibrary so("libncursesw.so.6", kCursesPackage);
    LoadedLibrary<CursesLibrary> l;
#define TARN_BIND(name) so.Bind(l.table.name, #name);
    TARN_CURSES_FUNCTIONS(TARN_BIND)
#undef TARN_BIND
    l.error = so.Error();
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
