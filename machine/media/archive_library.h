#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "machine/shared_library.h"

namespace machine {

// clang-format off
#define TARN_ARCHIVE_FUNCTIONS(X) \
  X(archive_read_new) \
  X(archive_read_support_filter_gzip) \
  X(archive_read_support_format_raw) \
  X(archive_read_support_format_zip) \
  X(archive_read_open_filename) \
  X(archive_error_string) \
  X(archive_read_next_header) \
  X(archive_entry_filetype) \
  X(archive_entry_pathname) \
  X(archive_read_data) \
  X(archive_read_free)
// clang-format on

// The functions of libarchive that unpack compressed images.
struct ArchiveLibrary {
  TARN_ARCHIVE_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// libarchive, loaded at the first call; null with *error naming its
// package when it cannot be.
const ArchiveLibrary* LoadArchiveLibrary(std::string* error);

}  // namespace machine
