#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string>

#include "machine/shared_library.h"

namespace machine {

// clang-format off
#define TARN_CRYPTO_FUNCTIONS(X) \
  X(OPENSSL_init_crypto) \
  X(EVP_MD_fetch) \
  X(EVP_MD_CTX_new) \
  X(EVP_DigestInit_ex) \
  X(EVP_DigestUpdate) \
  X(EVP_DigestFinal_ex) \
  X(EVP_MD_CTX_free)
// clang-format on

// The functions of libcrypto that hash images and files, and its SHA-256,
// which uses the processor's SHA instructions where it has them.
struct CryptoLibrary {
  TARN_CRYPTO_FUNCTIONS(TARN_LIBRARY_SLOT)
  const EVP_MD* sha256 = nullptr;
};

// libcrypto, loaded at the first call; null with *error naming its package
// when it cannot be, or its SHA-256 cannot be had.
const CryptoLibrary* LoadCryptoLibrary(std::string* error);

}  // namespace machine
