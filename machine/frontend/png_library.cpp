/*
 * Loads the libpng functions into a static table at the first call; later calls reuse that
 * outcome.
 */
#include "machine/frontend/png_library.h"

namespace machine {

const PngLibrary* LoadPngLibrary(std::string* error) {
  static const LoadedLibrary<PngLibrary> loaded =
      LoadTable<PngLibrary>("libpng16.so.16", kPngPackage, TARN_BIND_ALL(TARN_PNG_FUNCTIONS));
  return loaded.Get(error);
}

}  // namespace machine
