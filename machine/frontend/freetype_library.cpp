#include "machine/frontend/freetype_library.h"

namespace machine {

const FreeTypeLibrary* LoadFreeTypeLibrary(std::string* error) {
  static const LoadedLibrary<FreeTypeLibrary> loaded = [] {
    SharedLibrary so("libfreetype.so.6", kFreeTypePackage);
    LoadedLibrary<FreeTypeLibrary> l;
#define TARN_BIND(name) so.Bind(l.table.name, #name);
    TARN_FREETYPE_FUNCTIONS(TARN_BIND)
#undef TARN_BIND
    l.error = so.Error();
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
