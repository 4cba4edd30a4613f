#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace machine {

struct CryptoLibrary;

// SHA-256 (FIPS 180-4), fed in pieces. libcrypto's code does the work when
// the library loads: it hashes at the processor's speed, several times this
// file's own code, which is kept for a host without it.
class Sha256 {
 public:
  enum class Code { kFastest, kOwn };
  explicit Sha256(Code code = Code::kFastest);
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const uint8_t* data, size_t len);
  void Update(std::string_view bytes) {
    Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // The digest as 64 lower-case hex digits, or "" when libcrypto failed
  // part-way; the object is spent afterwards.
  std::string HexDigest();
  bool ByLibrary() const { return ctx_ != nullptr; }

 private:
  void Block(const uint8_t* p);

  const CryptoLibrary* lib_ = nullptr;
  evp_md_ctx_st* ctx_ = nullptr;
  bool failed_ = false;

  std::array<uint32_t, 8> h_;
  uint8_t buffer_[64] = {};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes fed
};

std::string Sha256Hex(std::string_view bytes);
// The hash of a host file's contents, read in large blocks; empty when it
// cannot be read.
std::string Sha256OfFile(const std::string& path);

}  // namespace machine
