/*
 * Computes SHA-256 through libcrypto or, without it, with the code in Block. The constructor makes
 * the choice, and a non-null ctx_ sends Update and HexDigest the library's way from then on.
 * Update takes pieces of any length; HexDigest finishes the hash and changes its state, so it must
 * come last and only once. An empty string reports a failure in the library or in reading the
 * file.
 */
#include "machine/report/sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/host_io.h"
#include "machine/report/crypto_library.h"
#include "machine/text.h"

namespace machine {
namespace {

constexpr size_t kDigestBytes = 32;
// Large reads: a 1 GiB image is hashed in a thousand calls, not sixteen thousand.
constexpr size_t kFileBlock = 1 << 20;
constexpr char kHex[] = "0123456789abcdef";

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1 to 31: at 0 the left shift would be by 32, which is undefined.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256(Code code)
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
  std::string why;
  const CryptoLibrary* lib = code == Code::kFastest ? LoadCryptoLibrary(&why) : nullptr;
  if (!lib) return;
  ctx_ = lib->EVP_MD_CTX_new();
  if (ctx_ && lib->EVP_DigestInit_ex(ctx_, lib->sha256, nullptr) == 1) {
    lib_ = lib;
    return;
  }
  // ctx_ may be null here, which EVP_MD_CTX_free accepts; nulling it selects Block from now on.
  lib->EVP_MD_CTX_free(ctx_);
  ctx_ = nullptr;
}

Sha256::~Sha256() {
  if (ctx_) lib_->EVP_MD_CTX_free(ctx_);
}

void Sha256::Block(const uint8_t* p) {
  uint32_t w[64];
  // Bytes are read big-endian whatever the host's order: 80 00 00 00 becomes 0x80000000.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
           p[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 =
        h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the old state chains the blocks; the sums wrap modulo 2^32, as the algorithm
  // requires.
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

void Sha256::Update(const uint8_t* data, size_t len) {
  if (ctx_) {
    // One failure sticks: later data is skipped and HexDigest returns an empty string.
    if (!failed_ && len > 0 && lib_->EVP_DigestUpdate(ctx_, data, len) != 1) failed_ = true;
    return;
  }
  length_ += len;
  if (buffered_ > 0) {
    // With 60 bytes buffered and 10 arriving, 4 complete the block and the remaining 6 are
    // buffered at the end.
    size_t n = std::min(len, sizeof buffer_ - buffered_);
    std::memcpy(buffer_ + buffered_, data, n);
    buffered_ += n;
    data += n;
    len -= n;
    if (buffered_ < sizeof buffer_) return;
    Block(buffer_);
    buffered_ = 0;
  }
  for (; len >= 64; data += 64, len -= 64) Block(data);
  std::memcpy(buffer_, data, len);
  buffered_ = len;
}

std::string Sha256::HexDigest() {
  std::string out;
  if (ctx_) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (failed_ || lib_->EVP_DigestFinal_ex(ctx_, digest, &len) != 1 || len != kDigestBytes)
      return out;
    for (unsigned int i = 0; i < len; ++i) {
      out += kHex[digest[i] >> 4];
      out += kHex[digest[i] & 15];
    }
    return out;
  }
  // Taken before the padding goes through Update, which adds to length_.
  uint64_t bits = length_ * 8;
  uint8_t pad[72] = {0x80};
  // The padding leaves exactly 8 bytes for the length at the end of a block: 3 buffered bytes give
  // 53, and 3 + 53 + 8 = 64; 60 give 60, and 60 + 60 + 8 = 128. The longest case, 56 buffered,
  // needs 64 + 8 = 72 bytes, the size of pad.
  size_t padLen = (buffered_ < 56 ? 56 : 120) - buffered_;
  for (int i = 0; i < 8; ++i) pad[padLen + i] = uint8_t(bits >> (56 - 8 * i));
  Update(pad, padLen + 8);
  for (uint32_t v : h_)
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 s;
  s.Update(bytes);
  return s.HexDigest();
}

std::string Sha256OfFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256 s;
  std::vector<uint8_t> buf(kFileBlock);
  for (;;) {
    int err = 0;
    size_t n = HostIo::Plain().Read(fd, buf.data(), buf.size(), &err);
    // A read error discards the partial hash. An empty file is no error and gets the digest of
    // zero bytes.
    if (err != 0) {
      ::close(fd);
      return {};
    }
    if (n == 0) break;
    s.Update(buf.data(), n);
  }
  ::close(fd);
  return s.HexDigest();
}

}  // namespace machine
