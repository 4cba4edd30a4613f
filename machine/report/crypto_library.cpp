#include "machine/report/crypto_library.h"

namespace machine {

const CryptoLibrary* LoadCryptoLibrary(std::string* error) {
  static const LoadedLibrary<CryptoLibrary> loaded = [] {
    LoadedLibrary<CryptoLibrary> l =
        LoadTable<CryptoLibrary>("libcrypto.so.3", "libssl3", TARN_BIND_ALL(TARN_CRYPTO_FUNCTIONS));
    if (!l.error.empty()) return l;
    // Without the host's OpenSSL configuration: hashing needs none, and a
    // run's result must not depend on it.
    if (l.table.OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1)
      l.table.sha256 = l.table.EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!l.table.sha256) l.error = "libcrypto.so.3 offers no SHA-256";
    return l;
  }();
  return loaded.Get(error);
}

}  // namespace machine
