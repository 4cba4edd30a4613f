#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/file_kind.h"
#include "machine/media/unpack_budget.h"

struct archive;

namespace machine {

struct ArchiveLibrary;

// A regular file of an archive as its directory lists it.
struct ArchiveEntry {
  std::string name;
  int64_t size = -1;  // -1: the directory does not say
};

// An archive, or one compressed stream, read through libarchive file by
// file. Moving past a file reads none of its data where the format allows.
class ArchiveReader {
 public:
  // Opens a file of a compressed kind other than gzip; null with *why set
  // when libarchive is missing or cannot open it.
  static std::unique_ptr<ArchiveReader> Open(const std::string& path, FileKind kind,
                                             std::string* why);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Moves to the next regular file; false at the end (*why left empty) or
  // when the archive is damaged.
  bool Next(ArchiveEntry* out, std::string* why);
  // Appends up to max bytes of the current file to *out, each taken from the
  // budget; reading it to its end checks its CRC where the format has one.
  // *ended tells that the file has no more.
  bool Read(size_t max, UnpackBudget* budget, std::vector<uint8_t>* out, bool* ended,
            std::string* why);

 private:
  ArchiveReader(const ArchiveLibrary& ar, struct archive* a) : ar_(ar), a_(a) {}
  std::string Damage(const char* otherwise) const;

  const ArchiveLibrary& ar_;
  struct archive* a_;
};

}  // namespace machine
