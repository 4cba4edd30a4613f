#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machine {

// True when the bytes start as an ImageDisk file does ("IMD ").
bool IsImdFile(const uint8_t* data, size_t len);

// Unpacks an ImageDisk file into the raw sectors of the disk it holds, in
// cylinder, head, sector order; sectors it lacks read as zeros. Refuses, with
// why, a file that breaks off, mixes sector sizes or would unpack to more
// than maxBytes.
bool UnpackImd(const uint8_t* data, size_t len, size_t maxBytes, std::vector<uint8_t>* out,
               std::string* why);

}  // namespace machine
