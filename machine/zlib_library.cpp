/*
 * Loads zlib on first use and unpacks gzip data held in memory through it.
 */
#include "machine/zlib_library.h"

namespace machine {

const ZlibLibrary* LoadZlibLibrary(std::string* error) {
  // Initialised once even with several threads calling; a failed load is kept too, so later calls
  // report the same error without trying again.
  static const LoadedLibrary<ZlibLibrary> loaded =
      LoadTable<ZlibLibrary>("libz.so.1", kZlibPackage, TARN_BIND_ALL(TARN_ZLIB_FUNCTIONS));
  return loaded.Get(error);
}

bool Gunzip(const std::string& packed, size_t limit, std::string* out, std::string* error) {
  const ZlibLibrary* api = LoadZlibLibrary(error);
  if (!api) return false;
  z_stream z{};
  // 16 above the window bits: a gzip header and trailer, whose CRC and length are checked.
  if (api->inflateInit2_(&z, 16 + MAX_WBITS, ZLIB_VERSION, int(sizeof z)) != Z_OK) {
    *error = "zlib cannot start";
    return false;
  }
  out->clear();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  char chunk[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    result = api->inflate(&z, Z_NO_FLUSH);
    out->append(chunk, sizeof chunk - z.avail_out);
    // Checked after each chunk, so out passes limit by at most 16384 bytes before unpacking stops.
    if (out->size() > limit) break;
    if (result == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  api->inflateEnd(&z);
  // Only the end of the stream counts as success: input cut short runs out with Z_BUF_ERROR
  // instead.
  if (result == Z_STREAM_END && out->size() <= limit) return true;
  *error = out->size() > limit ? "it unpacks to more than a font holds"
                               : "its gzip compression is broken";
  return false;
}

}  // namespace machine
