#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A zip archive of the members (name, bytes), deflated.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members);

// A 7-Zip archive of the members, compressed as one block.
std::string SevenZipOf(const std::vector<std::pair<std::string, std::string>>& members);

// The bytes compressed as a gzip file.
std::string GzipOf(const std::string& bytes);

// The bytes compressed as one stream of libarchive's filter of that name
// ("gzip", "xz", "bzip2", "lzma", "zstd").
std::string CompressedOf(const char* filter, const std::string& bytes);

// A zip archive of count members named 0, 1, ..., each holding the bytes,
// deflated once: a large archive made quickly.
std::string RepeatedZip(int count, const std::string& bytes);

// An ImageDisk file of a raw floppy image with that geometry: 250 kbit/s
// MFM tracks whose sectors are listed interleaved, a sector of one repeated
// byte stored compressed.
std::string ImdOf(const std::string& raw, int sectorsPerTrack, int heads);

}  // namespace testing_support
