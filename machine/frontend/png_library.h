#pragma once

#include <png.h>

#include <string>

#include "machine/shared_library.h"

namespace machine {

// The package that brings the library.
inline constexpr const char* kPngPackage = "libpng16-16";

// clang-format off
#define TARN_PNG_FUNCTIONS(X) \
  X(png_create_write_struct) \
  X(png_create_info_struct) \
  X(png_destroy_write_struct) \
  X(png_set_longjmp_fn) \
  X(png_set_write_fn) \
  X(png_get_io_ptr) \
  X(png_set_IHDR) \
  X(png_set_PLTE) \
  X(png_set_pHYs) \
  X(png_set_text) \
  X(png_set_filter) \
  X(png_write_info) \
  X(png_write_row) \
  X(png_write_end)
// clang-format on

// The functions of libpng that write pictures of the screen.
struct PngLibrary {
  TARN_PNG_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// libpng, loaded at the first call; null with *error naming its package
// when it cannot be.
const PngLibrary* LoadPngLibrary(std::string* error);

}  // namespace machine
