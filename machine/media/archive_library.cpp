#include "machine/media/archive_library.h"

namespace machine {

const ArchiveLibrary* LoadArchiveLibrary(std::string* error) {
  static const LoadedLibrary<ArchiveLibrary> loaded = [] {
    SharedLibrary so("libarchive.so.13", "libarchive13");
    LoadedLibrary<ArchiveLibrary> l;
#define TARN_BIND(name) so.Bind(l.table.name, #name);
    TARN_ARCHIVE_FUNCTIONS(TARN_BIND)
#undef TARN_BIND
    l.error = so.Error();
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
