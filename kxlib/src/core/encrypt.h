#pragma once
// Stored-data cipher: Blowfish in ECB mode over whole 8-byte blocks padded with the pad count,
// optionally carried as base64 text. Keyed from base64 key text (the "encryptionkey" setting).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/str.h"

namespace FW51 {

// The setting every owner of a cipher takes its key text from (set by the game at start-up).
inline constexpr const char* kEncryptionKeySetting = "encryptionkey";
// The setting that selects how the key text is used, and the value that keys with all of it.
inline constexpr const char* kEncryptionSetting = "encryption";
inline constexpr const char* kEncryptionFullKey = "qpndemoe37";

// Standard base64 ("A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding, no line breaks).
// ceil(n / 3) * 4.
int Base64EncodedSize(int n);
// Writes Base64EncodedSize(n) characters (no terminator); answers how many.
int Base64Encode(char* output, const uint8_t* bytes, int n);
// ceil(n / 4) * 3: room for decoding n characters.
int Base64DecodedSize(int n);
// Decodes n characters (a length that is not a multiple of 4 reads as if "=" followed) into
// Base64DecodedSize(n) bytes; answers the bytes written less those the "=" padding stands for.
// Characters outside the alphabet are not detected (they read as zero bits).
int Base64Decode(uint8_t* output, const char* text, int n);

// The keyed Blowfish state.
class TEncryptData {
 public:
  // Boxes and subkeys at the published initial values, not keyed yet.
  TEncryptData();

  // The Blowfish key schedule over count key bytes (count >= 1), cycling through them.
  void SetKey(const uint8_t* key, int count);
  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;

  // Pads with 1 to 8 bytes of the pad count and enciphers: length + pad bytes.
  std::vector<uint8_t> EncryptBuffer(const uint8_t* source, int length) const;
  // Deciphers (a length not a multiple of 8 is zero-filled to one) and drops the padding the
  // last byte names; a pad count that is negative or too large gives an empty result.
  std::vector<uint8_t> DecryptBuffer(const uint8_t* source, int length) const;

  int32_t lastLength = 0;

 private:
  uint32_t Round(uint32_t x) const;

  std::array<std::array<uint32_t, 256>, 4> mBoxes;
  std::array<uint32_t, 18> mSubkeys;
};

class TEncrypt {
 public:
  // Keys the cipher from base64 key text. Unless the setting "encryption" selects the full key,
  // the text is first cut to twelve characters whose last three are filler.
  explicit TEncrypt(const str& keyText);
  ~TEncrypt();
  TEncrypt(const TEncrypt&) = delete;
  TEncrypt& operator=(const TEncrypt&) = delete;

  // Both answer 0 after copying the result into destination and setting the last length; when
  // destination is null or smaller than the result they copy nothing and answer the size needed.
  // Encrypt with asBase64 = 1 gives base64 text and a NUL; Decrypt with fromBase64 = 1 reads it.
  int Encrypt(const void* source, int sourceLength, void* destination, int capacity, int asBase64);
  int Decrypt(const void* source, int sourceLength, void* destination, int capacity,
              int fromBase64);
  // Deciphers base64 text; the bytes up to the first NUL, "" when nothing comes out.
  str DecryptText(const str& text);
  // Byte count of the last successful Encrypt or Decrypt result.
  int GetLastLength() const;

 private:
  // Copies a result out under the size rule of Encrypt and Decrypt.
  int Deliver(const std::vector<uint8_t>& result, void* destination, int capacity);

  std::unique_ptr<TEncryptData> mData;
};

}  // namespace FW51
