// SHA-256 against the FIPS 180-4 examples (NIST's "SHA256.pdf" and the one-million-'a' vector),
// given whole and in pieces that cross the 64-byte block at every place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/Sha256.h"

namespace {

using tvr::Sha256;
using tvr::Sha256Hex;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two_blocks_448_bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896_bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"million_a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    // 55, 56 and 64 bytes: the padding's length field fits, just does not fit, and a full block
    // (digests from coreutils' sha256sum).
    {"55_bytes", std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {"56_bytes", std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {"64_bytes", std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
};

class Sha256Vectors : public testing::TestWithParam<Vector> {};

TEST_P(Sha256Vectors, WholeAndInPieces) {
  const Vector& v = GetParam();
  EXPECT_EQ(Sha256Hex(Sha256::Of(Bytes(v.message))), v.digest);
  for (size_t piece : {1, 3, 63, 64, 65, 1000}) {
    Sha256 hash;
    for (size_t at = 0; at < v.message.size(); at += piece) hash.Update(Bytes(v.message.substr(at, piece)));
    EXPECT_EQ(Sha256Hex(hash.Finish()), v.digest) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Fips180, Sha256Vectors, testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

// Around the padding's edges no published vector exists: every length from 0 to 200 must give the
// same digest whole as byte by byte, and no two lengths the same digest.
TEST(Sha256, PaddingEdgesAgreeWithThemselves) {
  std::vector<std::string> seen;
  for (size_t length = 0; length <= 200; ++length) {
    const std::string message(length, 'x');
    Sha256 bytewise;
    for (char c : message) bytewise.Update(Bytes(std::string(1, c)));
    const std::string whole = Sha256Hex(Sha256::Of(Bytes(message)));
    EXPECT_EQ(Sha256Hex(bytewise.Finish()), whole) << length;
    for (const auto& earlier : seen) EXPECT_NE(earlier, whole) << length;
    seen.push_back(whole);
  }
}

}  // namespace
