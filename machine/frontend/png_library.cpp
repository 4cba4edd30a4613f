#include "machine/frontend/png_library.h"

namespace machine {

const PngLibrary* LoadPngLibrary(std::string* error) {
  static const LoadedLibrary<PngLibrary> loaded = [] {
    SharedLibrary so("libpng16.so.16", kPngPackage);
    LoadedLibrary<PngLibrary> l;
#define TARN_BIND(name) so.Bind(l.table.name, #name);
    TARN_PNG_FUNCTIONS(TARN_BIND)
#undef TARN_BIND
    l.error = so.Error();
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
