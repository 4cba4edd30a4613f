#include "machine/report/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Sha256, KnownDigests) {
  struct Case {
    const char* name;
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks of padding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(machine::Sha256Hex(c.input), c.digest);
  }
}

// Pieces of every size around the block edges give the digest of the whole.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += char(i * 7 + 3);
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
    std::string whole = machine::Sha256Hex(bytes.substr(0, len));
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
      SCOPED_TRACE(std::to_string(len) + " bytes in pieces of " + std::to_string(piece));
      machine::Sha256 s;
      for (size_t at = 0; at < len; at += piece)
        s.Update(std::string_view(bytes).substr(at, std::min(piece, len - at)));
      EXPECT_EQ(s.HexDigest(), whole);
    }
  }
}

}  // namespace
