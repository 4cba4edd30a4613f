#include "machine/media/floppy_format.h"

#include <cctype>

namespace machine {

const FloppyFormat* FindFloppyFormat(std::string_view name) {
  for (const FloppyFormat& f : kFloppyFormats) {
    if (f.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) ==
             static_cast<unsigned char>(f.name[i]);
    if (same) return &f;
  }
  return nullptr;
}

const FloppyFormat& DefaultFloppyFormat() { return kFloppyFormats[6]; }

}  // namespace machine
