#include "machine/media/gzip_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "machine/text.h"
#include "machine/zlib_library.h"

namespace machine {
namespace {

constexpr size_t kChunk = 65536;
// zlib reads the gzip header and checks the trailer itself.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

// zlib's words for a failed trailer, in the terms of the file.
std::string DamageText(const char* msg) {
  std::string said = msg ? msg : "its compressed data is invalid";
  if (said == "incorrect data check") return "its CRC-32 does not match its data";
  if (said == "incorrect length check") return "its length does not match its data";
  return said;
}

// One gzip file being read: its descriptor and zlib's stream, both released
// however the reading ends.
class GzipReader {
 public:
  GzipReader(const ZlibLibrary& z, int fd) : z_(z), fd_(fd) {}
  ~GzipReader() {
    if (started_) z_.inflateEnd(&stream_);
    ::close(fd_);
  }

  bool Unpack(UnpackBudget* budget, std::vector<uint8_t>* out, std::string* why);

 private:
  // More input when zlib has taken all it had; false at the file's end.
  bool Fill(std::string* why);
  // Past the last member only zeros may follow, as tape blocks pad a file.
  bool OnlyZerosFollow(std::string* why);

  const ZlibLibrary& z_;
  int fd_;
  z_stream stream_{};
  bool started_ = false;
  uint8_t in_[kChunk];
  bool failed_ = false;
};

bool GzipReader::Fill(std::string* why) {
  if (stream_.avail_in > 0) return true;
  ssize_t n = RetryInterrupted([&] { return ::read(fd_, in_, sizeof in_); });
  if (n < 0) {
    *why = std::strerror(errno);
    failed_ = true;
    return false;
  }
  stream_.next_in = in_;
  stream_.avail_in = uInt(n);
  return n > 0;
}

bool GzipReader::OnlyZerosFollow(std::string* why) {
  do {
    for (uInt i = 0; i < stream_.avail_in; ++i) {
      if (stream_.next_in[i] != 0) {
        *why = "it has other bytes after its compressed data";
        return false;
      }
    }
    stream_.avail_in = 0;
  } while (Fill(why));
  return !failed_;
}

bool GzipReader::Unpack(UnpackBudget* budget, std::vector<uint8_t>* out, std::string* why) {
  if (z_.inflateInit2_(&stream_, kGzipWindowBits, ZLIB_VERSION, int(sizeof stream_)) != Z_OK) {
    *why = "zlib cannot start";
    return false;
  }
  started_ = true;
  uint8_t chunk[kChunk];
  bool inMember = true;
  for (;;) {
    // At the file's end zlib may still hold output: it is asked again until
    // it ends the member or says it needs more.
    bool more = Fill(why);
    if (failed_) return false;
    if (!inMember) {
      if (!more) return true;
      // Another member follows only where its magic number stands.
      if (stream_.next_in[0] != 0x1F) return OnlyZerosFollow(why);
      inMember = true;
    }
    stream_.next_out = chunk;
    stream_.avail_out = sizeof chunk;
    int r = z_.inflate(&stream_, Z_NO_FLUSH);
    size_t got = sizeof chunk - stream_.avail_out;
    if (!budget->Take(got)) {
      *why = kTooLargeWhy;
      return false;
    }
    out->insert(out->end(), chunk, chunk + got);
    if (r == Z_STREAM_END) {
      inMember = false;
      z_.inflateReset(&stream_);
    } else if (r == Z_BUF_ERROR && !more) {
      *why = "it breaks off before its end";
      return false;
    } else if (r != Z_OK && r != Z_BUF_ERROR) {
      *why = "it is damaged: " + DamageText(stream_.msg);
      return false;
    }
  }
}

}  // namespace

bool UnpackGzip(const std::string& path, UnpackBudget* budget, std::vector<uint8_t>* out,
                std::string* why) {
  const ZlibLibrary* z = LoadZlibLibrary(why);
  if (!z) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  // 64 KB of input buffer: on the heap, not the stack.
  auto reader = std::make_unique<GzipReader>(*z, fd);
  return reader->Unpack(budget, out, why);
}

}  // namespace machine
