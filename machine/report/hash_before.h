#pragma once

#include <functional>
#include <string>

namespace machine {

// The SHA-256 of an image file as it stood when the run began, asked for
// when the report is written: 64 hex digits, or "" when it could not be read.
using HashBefore = std::function<std::string()>;

// Natively the file is hashed at once. A page keeps the bytes it wrote the
// file from, so there the hash is taken from those when the report asks, and
// the media are not read whole on the way to the first screen.
HashBefore HashBeforeRun(const std::string& path);

}  // namespace machine
