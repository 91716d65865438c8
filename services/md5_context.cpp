/*
 * Computes MD5 digests with OpenSSL, from memory or by reading a file in blocks. A message runs
 * through Init, any number of Update calls and one Final, which writes the digest and its hex
 * text. A failure at any step is remembered in one flag and comes out as false from Final. MD5File
 * drives that sequence over a native path, and MD5OfFile first translates a file layer path.
 */
#include "services/md5_context.h"

#include <openssl/evp.h>

#include <cstdio>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"

namespace {

constexpr size_t kReadBytes = 1024;
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr const char kCannotOpen[] = "%s can't be opened";

}  // namespace

TMD5Context::TMD5Context() : context(EVP_MD_CTX_new()) { Init(); }

TMD5Context::~TMD5Context() { EVP_MD_CTX_free(context); }

void TMD5Context::Init() {
  // OpenSSL returns 1 for success. Once failed is set, Update does nothing and Final gives false
  // until another Init succeeds.
  failed = !context || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1;
}

void TMD5Context::Update(const void* bytes, size_t length) {
  if (failed || length == 0) return;
  failed = EVP_DigestUpdate(context, bytes, length) != 1;
}

bool TMD5Context::Final() {
  unsigned length = 0;
  unsigned char out[EVP_MAX_MD_SIZE];
  const bool ok = !failed && EVP_DigestFinal_ex(context, out, &length) == 1 &&
                  length == static_cast<unsigned>(kDigestBytes);
  // Nothing of the message stays in the context.
  if (context) EVP_MD_CTX_reset(context);
  // The context is used up now: a second Final without Init gives false and empties the hex text.
  failed = true;
  if (!ok) {
    hex[0] = '\0';
    return false;
  }
  for (int i = 0; i < kDigestBytes; ++i) {
    digest[i] = out[i];
    // The high half of the byte comes first: 0xd4 is written as "d4".
    hex[2 * i] = kHexDigits[out[i] >> 4];
    hex[2 * i + 1] = kHexDigits[out[i] & 0xF];
  }
  hex[kHexLength] = '\0';
  return true;
}

const char* MD5File(TMD5Context& context, const char* nativePath) {
  context.Init();
  std::FILE* file = nativePath ? std::fopen(nativePath, "rb") : nullptr;
  if (!file) {
    FW51::TSystem::DebugOut(FW51::Format(kCannotOpen, nativePath ? nativePath : ""));
    return nullptr;
  }
  unsigned char buffer[kReadBytes];
  bool readFailed = false;
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got == 0) {
      // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
      readFailed = std::ferror(file) != 0;
      break;
    }
    context.Update(buffer, got);
  }
  std::fclose(file);
  // A read error (a folder, a failing disk) is no digest of the file.
  if (!context.Final() || readFailed) return nullptr;
  // The text lives in the context and changes with its next Final, so the context must outlive its
  // use.
  return context.GetHex();
}

FW51::str MD5OfFile(const FW51::str& path) {
  const FW51::str native = FW51::GetNativePath(path, 0);
  if (native.IsEmpty()) return FW51::str();
  TMD5Context context;
  const char* hex = MD5File(context, native.c_str());
  return hex ? FW51::str(hex) : FW51::str();
}
