/*
 * Checks the stored-data cipher and its base64 text form against fixed answers, by round trips and
 * at the edges of its size rules. Most cipher tests go through Seal and Open, which ask for the
 * size first and then fill a buffer of exactly that size. How a key text is used depends on a
 * process-wide setting, so the fixture resets it and each test chooses the setting before it
 * builds a cipher.
 */
#include "core/encrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.h"

namespace FW51 {
namespace {

using Bytes = std::vector<uint8_t>;

// Two digits make one byte, so 4ef9 gives 4E F9; an odd last digit is left out.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Enciphers through the two-call protocol: ask for the size, then fill.
Bytes Seal(TEncrypt& cipher, const Bytes& plain, int asBase64 = 0) {
  int needed = cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, asBase64);
  Bytes out(needed);
  EXPECT_EQ(
      cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data(), needed, asBase64),
      0);
  EXPECT_EQ(cipher.GetLastLength(), needed);
  return out;
}

// The reverse of Seal with the same two calls. An empty plaintext needs 0 bytes, so the answer is
// 0 both times and the last length must become 0 as well.
Bytes Open(TEncrypt& cipher, const Bytes& sealed, int fromBase64 = 0) {
  int needed =
      cipher.Decrypt(sealed.data(), static_cast<int>(sealed.size()), nullptr, 0, fromBase64);
  Bytes out(needed);
  EXPECT_EQ(cipher.Decrypt(sealed.data(), static_cast<int>(sealed.size()), out.data(), needed,
                           fromBase64),
            0);
  EXPECT_EQ(cipher.GetLastLength(), needed);
  return out;
}

// The settings outlive a single test, so they are cleared on both sides of it. UseFullKey has to
// run before a TEncrypt is built, since the constructor does the keying.
class EncryptTest : public ::testing::Test {
 protected:
  void SetUp() override { TPlatform::ClearSettings(); }
  void TearDown() override { TPlatform::ClearSettings(); }
  static void UseFullKey() { TPlatform::SetSetting("encryption", "qpndemoe37"); }
};

// Known answers computed outside this code base, with Python's "cryptography" package
// (Blowfish, ECB, key = base64-decoded key text, plaintext padded with the pad count):
//   Cipher(Blowfish(b64decode(key)), modes.ECB()).encryptor().update(padded)
// The all-zero key gives the published Blowfish test vector 4EF997456198DD78 for a zero block;
// `openssl enc -bf-ecb -K 00000000000000000000000000000000 -provider legacy -provider default`
// over 8 zero bytes gives the same 16 bytes.
TEST_F(EncryptTest, KnownAnswers) {
  UseFullKey();
  const struct {
    const char* key;
    Bytes plain;
    const char* sealedHex;
  } cases[] = {
      {"AAAAAAAAAAAA", Bytes(8, 0), "4ef997456198dd78b0d4acb28aa5ebe3"},
      // 56 key characters (42 key bytes 01..2A), 12 plaintext bytes.
      {"AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKCkq",
       Bytes{'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'},
       "60d56bbddd9b4823b50b7cc7fd719188"},
  };
  // Both directions are checked against the fixed bytes, so a mistake made alike in enciphering
  // and deciphering cannot cancel out.
  for (const auto& c : cases) {
    TEncrypt cipher(c.key);
    EXPECT_EQ(Seal(cipher, c.plain), FromHex(c.sealedHex)) << c.key;
    EXPECT_EQ(Open(cipher, FromHex(c.sealedHex)), c.plain) << c.key;
  }
}

TEST_F(EncryptTest, KnownAnswerAsBase64) {
  UseFullKey();
  TEncrypt cipher("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKCkq");
  Bytes plain{'a', 'b', 'c'};
  // 3 bytes -> one block -> 12 base64 characters and a NUL.
  EXPECT_EQ(cipher.Encrypt(plain.data(), 3, nullptr, 0, 1), 13);
  Bytes text = Seal(cipher, plain, 1);
  ASSERT_EQ(text.size(), 13u);
  EXPECT_EQ(std::string(text.begin(), text.end() - 1), "6f8Vwo8rywY=");
  EXPECT_EQ(text.back(), 0);
  EXPECT_EQ(cipher.GetLastLength(), 13);
  EXPECT_EQ(std::string(cipher.DecryptText("6f8Vwo8rywY=").c_str()), "abc");
}

TEST_F(EncryptTest, PaddingSizes) {
  UseFullKey();
  TEncrypt cipher("AQIDBAUGBwgJCgsM");
  for (int length : {0, 1, 7, 8, 9, 15, 16, 100}) {
    Bytes plain(length);
    // The product wraps at 256, so i = 7 gives 259 - 256 = 3.
    for (int i = 0; i < length; ++i) plain[i] = uint8_t(i * 37);
    Bytes sealed = Seal(cipher, plain);
    // A length already a multiple of 8 gains a whole block: 7 gives 8 bytes, 8 gives 16 and 0
    // gives 8.
    EXPECT_EQ(static_cast<int>(sealed.size()), (length / 8 + 1) * 8) << length;
    EXPECT_EQ(Open(cipher, sealed), plain) << length;
    Bytes text = Seal(cipher, plain, 1);
    text.pop_back();  // the NUL
    EXPECT_EQ(Open(cipher, text, 1), plain) << length;
  }
}

TEST_F(EncryptTest, PadBytesHoldThePadCount) {
  TEncryptData data;
  const uint8_t key[] = {1, 2, 3, 4, 5};
  data.SetKey(key, 5);
  // Joins the last eight cipher bytes into two words, highest byte first, deciphers them and takes
  // the lowest byte of the right word, which is the last byte of the padded plaintext.
  auto lastPlainByte = [&](const Bytes& sealed) {
    uint32_t l = uint32_t(sealed[sealed.size() - 8]) << 24 |
                 uint32_t(sealed[sealed.size() - 7]) << 16 |
                 uint32_t(sealed[sealed.size() - 6]) << 8 | sealed[sealed.size() - 5];
    uint32_t r = uint32_t(sealed[sealed.size() - 4]) << 24 |
                 uint32_t(sealed[sealed.size() - 3]) << 16 |
                 uint32_t(sealed[sealed.size() - 2]) << 8 | sealed[sealed.size() - 1];
    data.DecryptBlock(l, r);
    return int(r & 0xFF);
  };
  Bytes empty = data.EncryptBuffer(nullptr, 0);
  ASSERT_EQ(empty.size(), 8u);
  EXPECT_EQ(lastPlainByte(empty), 8);
  // The pad count of 8 covers the whole block, so nothing is left.
  EXPECT_TRUE(data.DecryptBuffer(empty.data(), 8).empty());
  Bytes seven(7, 0x55);
  Bytes sealed = data.EncryptBuffer(seven.data(), 7);
  ASSERT_EQ(sealed.size(), 8u);
  EXPECT_EQ(lastPlainByte(sealed), 1);
}

TEST_F(EncryptTest, SameBlockTwiceGivesSameCipherBlock) {
  UseFullKey();
  TEncrypt cipher("ZGlmZmVyZW50a2V5");
  Bytes plain{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  Bytes sealed = Seal(cipher, plain);
  // 16 bytes plus a full pad block of 8; ECB enciphers each block alone, so equal blocks stay
  // equal.
  ASSERT_EQ(sealed.size(), 24u);
  EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 8),
            Bytes(sealed.begin() + 8, sealed.begin() + 16));
}

TEST_F(EncryptTest, SmallOrMissingDestinationGetsTheSize) {
  UseFullKey();
  TEncrypt cipher("AAAAAAAAAAAA");
  Bytes plain(10, 7);
  // One byte short of the 16 needed; the EE filling would show a partial copy.
  Bytes out(15, 0xEE);
  EXPECT_EQ(cipher.Encrypt(plain.data(), 10, nullptr, 100, 0), 16);
  EXPECT_EQ(cipher.Encrypt(plain.data(), 10, out.data(), 15, 0), 16);
  EXPECT_EQ(out, Bytes(15, 0xEE));  // nothing copied
  EXPECT_EQ(cipher.GetLastLength(), 0);
  // 16 cipher bytes take ceil(16 / 3) * 4 = 24 characters, and the NUL makes 25.
  EXPECT_EQ(cipher.Encrypt(plain.data(), 10, nullptr, 0, 1), 25);
}

TEST_F(EncryptTest, ShortKeyWithoutTheFullKeySetting) {
  // Without "encryption" = "qpndemoe37" only the first nine characters count.
  Bytes plain{'s', 'e', 'c', 'r', 'e', 't'};
  TEncrypt a("QUJDREVGR0hJ");
  TEncrypt b("QUJDREVGR0xxxxxxxxxxxxxx");
  TEncrypt c("QUJDREVGR0");  // ten characters: filled up, last three replaced
  EXPECT_EQ(Seal(a, plain), Seal(b, plain));
  EXPECT_EQ(Seal(a, plain), Seal(c, plain));
  // Differs from a in the ninth character, Q instead of R, the last one that counts.
  TEncrypt other("QUJDREVGQ0hJ");
  EXPECT_NE(Seal(a, plain), Seal(other, plain));

  // A byte of 128 or more gives the default key: all filler, the all-zero key.
  TEncrypt nonAscii("QUJDREVG\xC3\xA9");
  TEncrypt zero("AAAAAAAAAAAA");
  EXPECT_EQ(Seal(nonAscii, plain), Seal(zero, plain));

  // With the setting the whole key text counts.
  UseFullKey();
  // These two agree in their first ten characters, so only the text beyond the short key can tell
  // them apart.
  TEncrypt fullA("QUJDREVGR0hJ");
  TEncrypt fullB("QUJDREVGR0xxxxxxxxxxxxxx");
  EXPECT_NE(Seal(fullA, plain), Seal(fullB, plain));
}

TEST_F(EncryptTest, EmptyKeyWithFullKeySettingKeysLikeTheDefault) {
  UseFullKey();
  Bytes plain{1, 2, 3};
  TEncrypt empty("");
  TEncrypt zero("AAAAAAAAAAAA");
  EXPECT_EQ(Seal(empty, plain), Seal(zero, plain));
}

TEST_F(EncryptTest, WrongInputGivesBoundedGarbageNeverACrash) {
  UseFullKey();
  TEncrypt cipher("AQIDBAUGBwgJCgsM");
  TEncrypt wrong("ZZIDBAUGBwgJCgsM");
  Bytes plain(20, 'q');
  Bytes sealed = Seal(cipher, plain);
  // The wrong key gives an arbitrary last byte, so the pad count may cut off some bytes or leave
  // an empty result; only the upper bound can be checked.
  Bytes opened = Open(wrong, sealed);
  EXPECT_LE(opened.size(), sealed.size());
  // Lengths that are not whole blocks, and nothing at all.
  for (int length : {0, 1, 5, 9, 23}) {
    Bytes part(sealed.begin(), sealed.begin() + length);
    // Nine bytes are filled up to 16 for deciphering, yet the result may not be longer than the
    // nine given.
    EXPECT_LE(Open(cipher, part).size(), part.size());
  }
  EXPECT_EQ(cipher.Decrypt(nullptr, 8, nullptr, 0, 0), 0);
  EXPECT_EQ(std::string(cipher.DecryptText("").c_str()), "");
  EXPECT_EQ(std::string(cipher.DecryptText("!!!!").c_str()), "");
}

TEST_F(EncryptTest, DecryptTextStopsAtNul) {
  UseFullKey();
  TEncrypt cipher("AQIDBAUGBwgJCgsM");
  Bytes plain{'a', 'b', 0, 'c'};
  Bytes text = Seal(cipher, plain, 1);
  // The base64 result of Seal ends in a NUL, so its bytes can be read as a C string.
  EXPECT_EQ(std::string(cipher.DecryptText(reinterpret_cast<const char*>(text.data())).c_str()),
            "ab");
}

TEST(Base64Test, EncodeDecode) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    int n = static_cast<int>(c.bytes.size());
    // A question mark is no base64 character, so a place left unwritten shows in the comparison.
    std::string text(Base64EncodedSize(n), '?');
    EXPECT_EQ(Base64Encode(text.data(), reinterpret_cast<const uint8_t*>(c.bytes.data()), n),
              static_cast<int>(c.text.size()));
    EXPECT_EQ(text, c.text);
    // Room is counted in whole groups: Zg== needs 3 bytes of room but gives 1.
    std::vector<uint8_t> back(Base64DecodedSize(static_cast<int>(text.size())));
    int got = Base64Decode(back.data(), text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(back.begin(), back.begin() + got), c.bytes);
  }
}

TEST(Base64Test, SizesAndShortInput) {
  EXPECT_EQ(Base64EncodedSize(0), 0);
  EXPECT_EQ(Base64EncodedSize(4), 8);
  EXPECT_EQ(Base64DecodedSize(6), 6);
  EXPECT_EQ(Base64DecodedSize(56), 42);
  EXPECT_EQ(Base64DecodedSize(12), 9);
  // Six characters read as eight ending in "==".
  std::vector<uint8_t> out(Base64DecodedSize(6));
  EXPECT_EQ(Base64Decode(out.data(), "Zm9vYg", 6), 4);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "foob");
  // Characters outside the alphabet read as zero bits.
  std::vector<uint8_t> odd(3);
  EXPECT_EQ(Base64Decode(odd.data(), "A*A*", 4), 3);
  EXPECT_EQ(odd, (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace
}  // namespace FW51
