/*
 * Hashes the file during the call; the returned function replays that string.
 */
#include "machine/report/hash_before.h"
#include "machine/report/sha256.h"

namespace machine {

HashBefore HashBeforeRun(const std::string& path) {
  return [hash = Sha256OfFile(path)] { return hash; };
}

}  // namespace machine
