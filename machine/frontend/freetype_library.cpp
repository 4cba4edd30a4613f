/*
 * Keeps the FreeType load in a function-local static, so a failed load is not retried either.
 */
#include "machine/frontend/freetype_library.h"

namespace machine {

const FreeTypeLibrary* LoadFreeTypeLibrary(std::string* error) {
  static const LoadedLibrary<FreeTypeLibrary> loaded = LoadTable<FreeTypeLibrary>(
      "libfreetype.so.6", kFreeTypePackage, TARN_BIND_ALL(TARN_FREETYPE_FUNCTIONS));
  return loaded.Get(error);
}

}  // namespace machine
