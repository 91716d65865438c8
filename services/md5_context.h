#pragma once
// MD5 digests (RFC 1321) of byte streams and files, through OpenSSL's EVP interface. The
// promotional content updater compares them with the checksums of its manifest.
#include <cstddef>
#include <cstdint>

#include "core/str.h"

struct evp_md_ctx_st;

class TMD5Context {
 public:
  static constexpr int kDigestBytes = 16;
  static constexpr int kHexLength = 2 * kDigestBytes;

  // Ready for a message.
  TMD5Context();
  ~TMD5Context();
  TMD5Context(const TMD5Context&) = delete;
  TMD5Context& operator=(const TMD5Context&) = delete;

  // Starts a new message; the last result stays readable until Final.
  void Init();
  void Update(const void* bytes, size_t length);
  // Ends the message: the digest and its hex text are written and the context forgets the
  // message. False when the digest could not be made (the hex text is then empty).
  bool Final();

  const uint8_t* GetDigest() const { return digest; }
  // 32 lower-case hexadecimal digits after a successful Final, else "".
  const char* GetHex() const { return hex; }

 private:
  evp_md_ctx_st* context = nullptr;
  bool failed = false;
  uint8_t digest[kDigestBytes] = {};
  char hex[kHexLength + 1] = {};
};

// The MD5 of the whole file at the native path, as the context's hex text; null, with
// "<path> can't be opened" on the standard output, when the file cannot be read.
const char* MD5File(TMD5Context& context, const char* nativePath);

// The same for a path of the file layer ("cache:promo/download/a.zip"): empty text when it
// cannot be read.
FW51::str MD5OfFile(const FW51::str& path);
