#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "machine/shared_library.h"

namespace machine {

// clang-format off
#define TARN_ARCHIVE_FUNCTIONS(X) \
  X(archive_read_new) \
  X(archive_read_support_filter_bzip2) \
  X(archive_read_support_filter_lzma) \
  X(archive_read_support_filter_xz) \
  X(archive_read_support_filter_zstd) \
  X(archive_read_support_format_7zip) \
  X(archive_read_support_format_raw) \
  X(archive_read_support_format_zip) \
  X(archive_read_open_filename) \
  X(archive_error_string) \
  X(archive_filter_count) \
  X(archive_read_next_header) \
  X(archive_entry_filetype) \
  X(archive_entry_pathname) \
  X(archive_entry_size) \
  X(archive_entry_size_is_set) \
  X(archive_read_data) \
  X(archive_read_free)
// clang-format on

// The functions of libarchive that unpack compressed images: zip and 7-Zip
// archives, and xz, bzip2, lzma and zstd streams.
struct ArchiveLibrary {
  TARN_ARCHIVE_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// libarchive, loaded at the first call; null with *error naming its
// package when it cannot be.
const ArchiveLibrary* LoadArchiveLibrary(std::string* error);

}  // namespace machine
