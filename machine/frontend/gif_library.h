#pragma once

#include <gif_lib.h>

#include <string>

#include "machine/shared_library.h"

namespace machine {

// The package that brings the library.
inline constexpr const char* kGifPackage = "libgif7";

// clang-format off
#define TARN_GIF_FUNCTIONS(X) \
  X(EGifOpen) \
  X(EGifSetGifVersion) \
  X(EGifPutScreenDesc) \
  X(EGifPutExtension) \
  X(EGifPutImageDesc) \
  X(EGifPutLine) \
  X(EGifCloseFile) \
  X(GifMakeMapObject) \
  X(GifFreeMapObject)
// clang-format on

// The functions of giflib that write an animated picture of a run.
struct GifLibrary {
  TARN_GIF_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// giflib, loaded at the first call; null with *error naming its package when
// it cannot be.
const GifLibrary* LoadGifLibrary(std::string* error);

}  // namespace machine
