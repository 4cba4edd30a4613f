#include "machine/frontend/gif_library.h"

namespace machine {

const GifLibrary* LoadGifLibrary(std::string* error) {
  static const LoadedLibrary<GifLibrary> loaded = [] {
    SharedLibrary so("libgif.so.7", kGifPackage);
    LoadedLibrary<GifLibrary> l;
#define TARN_BIND(name) so.Bind(l.table.name, #name);
    TARN_GIF_FUNCTIONS(TARN_BIND)
#undef TARN_BIND
    l.error = so.Error();
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
