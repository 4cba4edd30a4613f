#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/media/unpack_budget.h"

namespace machine {

// Unpacks a gzip file (one member, or several one after another) into out,
// each member checked against the CRC-32 and length of its trailer. Refuses,
// with *why, a file that is damaged, breaks off, has other bytes than zeros
// after its last member, or unpacks to more than the budget.
bool UnpackGzip(const std::string& path, UnpackBudget* budget, std::vector<uint8_t>* out,
                std::string* why);

}  // namespace machine
