#include "machine/media/compressed_image.h"

#include <cstddef>
#include <memory>

#include "machine/media/archive_reader.h"
#include "machine/media/gzip_stream.h"

namespace machine {
namespace {

// Enough of a file to tell a disk image: its boot sector and the start of
// its FAT.
constexpr size_t kHeadBytes = 1024;
constexpr size_t kWhole = SIZE_MAX;

// Whether a file of that size (-1: unknown) with these first bytes may be a
// disk image.
bool MayBeDiskImage(const std::vector<uint8_t>& head, int64_t size) {
  uint64_t bytes = size < 0 ? head.size() : uint64_t(size);
  return IsDiskImage(KindOf(HeadOfBytes(head.data(), head.size(), bytes)));
}

// What the directory of an archive says for choosing a member.
struct Listing {
  int files = 0;
  int named = -1;  // the index of the member named, or -1
};

bool List(const std::string& path, FileKind kind, const std::string& member, Listing* out,
          std::string* why) {
  why->clear();
  std::unique_ptr<ArchiveReader> reader = ArchiveReader::Open(path, kind, why);
  if (!reader) return false;
  ArchiveEntry entry;
  while (reader->Next(&entry, why)) {
    if (out->named < 0 && !member.empty() && entry.name == member) out->named = out->files;
    ++out->files;
  }
  return why->empty();
}

// The index of the only file among several that looks like a disk image.
bool FindTheImage(const std::string& path, FileKind kind, UnpackBudget* budget, int* index,
                  std::string* why) {
  why->clear();
  std::unique_ptr<ArchiveReader> reader = ArchiveReader::Open(path, kind, why);
  if (!reader) return false;
  ArchiveEntry entry;
  int images = 0;
  for (int i = 0; reader->Next(&entry, why); ++i) {
    std::vector<uint8_t> head;
    bool ended = false;
    if (!reader->Read(kHeadBytes, budget, &head, &ended, why)) return false;
    if (!MayBeDiskImage(head, entry.size)) continue;
    if (images++ == 0) *index = i;
  }
  if (!why->empty()) return false;
  if (images == 1) return true;
  if (images == 0) {
    *why = "it holds no disk image";
  } else {
    *why = "it holds " + std::to_string(images) + " disk images; name one as NAME." +
           (kind == FileKind::kZip ? "zip" : "7z") + ":MEMBER";
  }
  return false;
}

// Unpacks the file at index whole.
bool UnpackFile(const std::string& path, FileKind kind, int index, UnpackBudget* budget,
                std::vector<uint8_t>* out, std::string* why) {
  why->clear();
  std::unique_ptr<ArchiveReader> reader = ArchiveReader::Open(path, kind, why);
  if (!reader) return false;
  ArchiveEntry entry;
  for (int i = 0; i <= index; ++i) {
    if (reader->Next(&entry, why)) continue;
    if (why->empty()) *why = "it is damaged: its directory changed while it was read";
    return false;
  }
  // A size the directory gives that is too large is refused before any of it is unpacked.
  if (entry.size > int64_t(budget->Left())) {
    *why = kTooLargeWhy;
    return false;
  }
  bool ended = false;
  return reader->Read(kWhole, budget, out, &ended, why);
}

}  // namespace

bool UnpackCompressed(const std::string& path, FileKind kind, const std::string& member,
                      UnpackBudget* budget, std::vector<uint8_t>* out, std::string* why) {
  if (kind == FileKind::kGzip) return UnpackGzip(path, budget, out, why);
  if (!IsArchive(kind)) return UnpackFile(path, kind, 0, budget, out, why);
  Listing listing;
  if (!List(path, kind, member, &listing, why)) return false;
  int index = listing.named;
  if (!member.empty() && index < 0) {
    *why = "it has no member " + member;
    return false;
  }
  if (member.empty() && listing.files == 0) {
    *why = "it holds no disk image";
    return false;
  }
  if (member.empty() && listing.files == 1) index = 0;
  if (index < 0 && !FindTheImage(path, kind, budget, &index, why)) return false;
  return UnpackFile(path, kind, index, budget, out, why);
}

}  // namespace machine
