/*
 * Loads the table of libarchive functions once, in a function-local static, and answers later
 * calls from it.
 */
#include "machine/media/archive_library.h"

namespace machine {

const ArchiveLibrary* LoadArchiveLibrary(std::string* error) {
  static const LoadedLibrary<ArchiveLibrary> loaded = LoadTable<ArchiveLibrary>(
      "libarchive.so.13", "libarchive13", TARN_BIND_ALL(TARN_ARCHIVE_FUNCTIONS));
  return loaded.Get(error);
}

}  // namespace machine
