/*
 * Walks a file forward through a libarchive read handle and hands out its regular files one at a
 * time. Open turns on the one format or filter the kind calls for, Next moves to a file, and Read
 * takes bytes from the file Next stopped at. Nothing goes back: a caller that needs an earlier
 * file opens the path again.
 */
#include "machine/media/archive_reader.h"

#include <algorithm>

#include "machine/media/archive_library.h"

namespace machine {
namespace {

constexpr size_t kReadBlock = 65536;

// libarchive's messages may quote names from the archive: only printable
// ASCII of them reaches a message.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    out += c >= 0x20 && c < 0x7F ? char(c) : '?';
  }
  return out;
}

}  // namespace

std::unique_ptr<ArchiveReader> ArchiveReader::Open(const std::string& path, FileKind kind,
                                                   std::string* why) {
  const ArchiveLibrary* ar = LoadArchiveLibrary(why);
  if (!ar) return nullptr;
  struct archive* a = ar->archive_read_new();
  if (!a) {
    *why = "libarchive cannot start";
    return nullptr;
  }
  switch (kind) {
    case FileKind::kZip:
      ar->archive_read_support_format_zip(a);
      break;
    case FileKind::kSevenZip:
      ar->archive_read_support_format_7zip(a);
      break;
    case FileKind::kXz:
      ar->archive_read_support_filter_xz(a);
      break;
    case FileKind::kBzip2:
      ar->archive_read_support_filter_bzip2(a);
      break;
    case FileKind::kLzma:
      ar->archive_read_support_filter_lzma(a);
      break;
    case FileKind::kZstd:
      ar->archive_read_support_filter_zstd(a);
      break;
    default:
      break;
  }
  // A compressed stream is one file of the raw format.
  if (!IsArchive(kind)) ar->archive_read_support_format_raw(a);
  // The reader owns the handle from here on, so the failures below free it on return, after Damage
  // has copied libarchive's message.
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader(*ar, a));
  if (ar->archive_read_open_filename(a, path.c_str(), kReadBlock) != ARCHIVE_OK) {
    *why = reader->Damage("it cannot be read");
    return nullptr;
  }
  // Without its filter the raw format would pass the file's own bytes on.
  if (!IsArchive(kind) && ar->archive_filter_count(a) < 2) {
    *why = std::string("it does not start as ") + KindText(kind) + " does";
    // libarchive counts the plain file as a filter too: a recognised stream counts 2, and 1 means
    // nothing would be decompressed.
    return nullptr;
  }
  return reader;
}

ArchiveReader::~ArchiveReader() { ar_.archive_read_free(a_); }

std::string ArchiveReader::Damage(const char* otherwise) const {
  const char* said = ar_.archive_error_string(a_);
  return said ? Printable(said) : otherwise;
}

bool ArchiveReader::Next(ArchiveEntry* out, std::string* why) {
  for (;;) {
    struct archive_entry* entry = nullptr;
    int r = ar_.archive_read_next_header(a_, &entry);
    // *why is not touched here, so a caller clears it beforehand to tell the end from damage.
    if (r == ARCHIVE_EOF) return false;
    // After a warning the entry can still be used.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      *why = "it is damaged: " + Damage("its directory cannot be read");
      return false;
    }
    if (ar_.archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* name = ar_.archive_entry_pathname(entry);
    out->name = name ? name : "";
    out->size = ar_.archive_entry_size_is_set(entry) ? ar_.archive_entry_size(entry) : -1;
    return true;
  }
}

bool ArchiveReader::Read(size_t max, UnpackBudget* budget, std::vector<uint8_t>* out, bool* ended,
                         std::string* why) {
  *ended = false;
  std::vector<uint8_t> block(kReadBlock);
  // With max 1024 and a first read of 700 bytes, the next asks for 324. Stopping at max leaves
  // *ended false even if the file ends just there.
  for (size_t done = 0; done < max;) {
    la_ssize_t n = ar_.archive_read_data(a_, block.data(), std::min(block.size(), max - done));
    if (n == 0) {
      *ended = true;
      return true;
    }
    if (n < 0) {
      *why = "it is damaged: " + Damage("its data cannot be read");
      return false;
    }
    // The budget is charged before the block is appended, so a refused block stays out while
    // earlier ones remain in *out.
    if (!budget->Take(size_t(n))) {
      *why = kTooLargeWhy;
      return false;
    }
    out->insert(out->end(), block.data(), block.data() + n);
    done += size_t(n);
  }
  return true;
}

}  // namespace machine
