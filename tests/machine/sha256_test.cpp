#include "machine/report/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_data.h"
#include "support/test_machine.h"

namespace {

using Code = machine::Sha256::Code;

std::string Digest(Code code, std::string_view bytes) {
  machine::Sha256 s(code);
  s.Update(bytes);
  return s.HexDigest();
}

// libcrypto's code and the own one, which a host without the library uses.
TEST(Sha256, KnownDigestsByEitherCode) {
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
  for (Code code : {Code::kFastest, Code::kOwn}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (code == Code::kOwn ? ", own code" : ", fastest"));
      EXPECT_EQ(Digest(code, c.input), c.digest);
    }
  }
  EXPECT_EQ(machine::Sha256Hex("abc"), cases[1].digest);
}

TEST(Sha256, LibcryptoDoesTheWorkWhereItIsInstalled) {
  EXPECT_TRUE(machine::Sha256().ByLibrary());
  EXPECT_FALSE(machine::Sha256(Code::kOwn).ByLibrary());
}

// Pieces of every size around the block edges give the digest of the whole.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += char(i * 7 + 3);
  for (Code code : {Code::kFastest, Code::kOwn}) {
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
      std::string whole = Digest(Code::kOwn, bytes.substr(0, len));
      for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
        SCOPED_TRACE(std::to_string(len) + " bytes in pieces of " + std::to_string(piece) +
                     (code == Code::kOwn ? ", own code" : ", fastest"));
        machine::Sha256 s(code);
        for (size_t at = 0; at < len; at += piece)
          s.Update(std::string_view(bytes).substr(at, std::min(piece, len - at)));
        EXPECT_EQ(s.HexDigest(), whole);
      }
    }
  }
}

// A file is read in blocks of a mebibyte: one of several blocks and a piece
// hashes whole; a missing file has no hash.
TEST(Sha256, FilesHashWhole) {
  testing_support::TempDir dir;
  std::string bytes = testing_support::Pattern((5 << 19) + 17, 3);
  dir.Write("image.img", bytes);
  EXPECT_EQ(machine::Sha256OfFile(dir.str() + "/image.img"), Digest(Code::kOwn, bytes));
  EXPECT_EQ(machine::Sha256OfFile(dir.str() + "/missing.img"), "");
}

}  // namespace
