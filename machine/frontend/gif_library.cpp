/*
 * Keeps the giflib load in a function-local static, so later calls repeat no loading.
 */
#include "machine/frontend/gif_library.h"

namespace machine {

const GifLibrary* LoadGifLibrary(std::string* error) {
  static const LoadedLibrary<GifLibrary> loaded =
      LoadTable<GifLibrary>("libgif.so.7", kGifPackage, TARN_BIND_ALL(TARN_GIF_FUNCTIONS));
  return loaded.Get(error);
}

}  // namespace machine
