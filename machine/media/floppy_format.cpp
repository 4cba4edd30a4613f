/*
 * Looks up rows of the static format table, ignoring case.
 */
#include "machine/media/floppy_format.h"

#include "machine/text.h"

namespace machine {

const FloppyFormat* FindFloppyFormat(std::string_view name) {
  for (const FloppyFormat& f : kFloppyFormats) {
    if (SameNoCase(name, f.name)) return &f;
  }
  return nullptr;
}

// Index 6 is 1.44M, so row order matters.
const FloppyFormat& DefaultFloppyFormat() { return kFloppyFormats[6]; }

}  // namespace machine
