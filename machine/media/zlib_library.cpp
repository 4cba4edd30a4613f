/*
 * Fills one process-wide table of zlib functions from the shared library.
 */
#include "machine/media/zlib_library.h"

namespace machine {

const ZlibLibrary* LoadZlibLibrary(std::string* error) {
  // Initialised once, even when threads race here, so a failed load is not retried.
  static const LoadedLibrary<ZlibLibrary> loaded = [] {
    SharedLibrary so("libz.so.1", "zlib1g");
    LoadedLibrary<ZlibLibrary> l;
#define TARN_BIND(name) so.Bind(l.table.name, #name);
    TARN_ZLIB_FUNCTIONS(TARN_BIND)
#undef TARN_BIND
    l.error = so.Error();
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
