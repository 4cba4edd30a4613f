#pragma once

#include <zlib.h>

#include <cstddef>
#include <string>

#include "machine/shared_library.h"

namespace machine {

// The package that brings the library.
inline constexpr const char* kZlibPackage = "zlib1g";

// clang-format off
#define TARN_ZLIB_FUNCTIONS(X) \
  X(inflateInit2_) \
  X(inflate) \
  X(inflateReset) \
  X(inflateEnd)
// clang-format on

// The functions of zlib that unpack gzip files and check their trailers: the
// compressed floppy images and the distribution's compressed fonts.
struct ZlibLibrary {
  TARN_ZLIB_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// zlib, loaded at the first call; null with *error naming its package when
// it cannot be.
const ZlibLibrary* LoadZlibLibrary(std::string* error);

// The bytes of a gzip stream held in memory, at most limit of them; false
// with *error when the stream is broken, fails its check or unpacks to more.
bool Gunzip(const std::string& packed, size_t limit, std::string* out, std::string* error);

}  // namespace machine
