#pragma once

#include <zlib.h>

#include <string>

#include "machine/shared_library.h"

namespace machine {

// clang-format off
#define TARN_ZLIB_FUNCTIONS(X) \
  X(inflateInit2_) \
  X(inflate) \
  X(inflateReset) \
  X(inflateEnd)
// clang-format on

// The functions of zlib that unpack gzip files and check their trailers.
struct ZlibLibrary {
  TARN_ZLIB_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// zlib, loaded at the first call; null with *error naming its package when
// it cannot be.
const ZlibLibrary* LoadZlibLibrary(std::string* error);

}  // namespace machine
