#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/media/file_kind.h"
#include "machine/media/unpack_budget.h"

namespace machine {

// Unpacks what a compressed file holds for a medium into *out: the one
// stream of a gzip, xz, bzip2, lzma or zstd file; of a zip or 7-Zip archive
// the member named, else its only file, else the only one of its files whose
// first bytes look like a disk image. Only that member is unpacked whole;
// choosing it reads the archive's directory and, among several files, the
// first kilobyte of each. Every byte unpacked is taken from the budget.
// Refuses, with *why, a damaged file and one that fails its checks.
bool UnpackCompressed(const std::string& path, FileKind kind, const std::string& member,
                      UnpackBudget* budget, std::vector<uint8_t>* out, std::string* why);

}  // namespace machine
