#include <emscripten.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "machine/report/hash_before.h"
#include "machine/report/sha256.h"

namespace machine {
namespace {

constexpr int kPiece = 1 << 16;

// The length of the bytes the page wrote the file at path from before the
// run, or -1 when the page holds none for it.
EM_JS(double, JsStartBytesLength, (const char* path), {
  var bytes = Module.tarnStartBytes && Module.tarnStartBytes(UTF8ToString(path));
  return bytes ? bytes.length : -1;
});

// Copies length of those bytes from offset into the module's memory at to.
EM_JS(void, JsStartBytesCopy, (const char* path, double offset, uint8_t* to, int length), {
  var bytes = Module.tarnStartBytes(UTF8ToString(path));
  HEAPU8.set(bytes.subarray(offset, offset + length), to);
});

std::string HashOfStartBytes(const std::string& path, double length) {
  Sha256 hash;
  std::vector<uint8_t> piece(kPiece);
  for (double at = 0; at < length; at += kPiece) {
    int n = length - at < kPiece ? int(length - at) : kPiece;
    JsStartBytesCopy(path.c_str(), at, piece.data(), n);
    hash.Update(piece.data(), size_t(n));
  }
  return hash.HexDigest();
}

}  // namespace

HashBefore HashBeforeRun(const std::string& path) {
  // The page knows its files by their absolute paths. Its bytes stand for the
  // file only while the file still has their length; else it is read now.
  char real[PATH_MAX];
  struct stat st {};
  if (::realpath(path.c_str(), real) && ::stat(real, &st) == 0) {
    double length = JsStartBytesLength(real);
    if (length >= 0 && length == double(st.st_size))
      return [at = std::string(real), length] { return HashOfStartBytes(at, length); };
  }
  return [hash = Sha256OfFile(path)] { return hash; };
}

}  // namespace machine
