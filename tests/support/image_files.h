#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A zip archive of the members (name, bytes), deflated.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members);

// The bytes compressed as a gzip file.
std::string GzipOf(const std::string& bytes);

// An ImageDisk file of a raw floppy image with that geometry: 250 kbit/s
// MFM tracks whose sectors are listed interleaved, a sector of one repeated
// byte stored compressed.
std::string ImdOf(const std::string& raw, int sectorsPerTrack, int heads);

}  // namespace testing_support
