/*
 * Ties one pthread key to the life of an object. The constructor decides everything after it: when
 * key creation fails it reports the code and leaves mKey null, and the other methods test mKey
 * before they call pthread.
 */
#include "core/kx_tls.h"

#include <cerrno>

#include "core/format.h"
#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char kKeyCreateFailed[] =
    "ERROR: TKxTLS failed pthread_key_create.  error code = %d";
constexpr const char kKeyDeleteFailed[] =
    "ERROR: TKxTLS failed pthread_key_delete.  error code = %d";

}  // namespace

TKxTLS::TKxTLS() : mKey(std::make_unique<pthread_key_t>()) {
  // With no destructor function given, a value still set when its thread ends is not freed; its
  // owner must do that.
  const int rc = pthread_key_create(mKey.get(), nullptr);
  if (rc == 0) return;
  TSystem::DebugOut(Format(kKeyCreateFailed, rc));
  // A key that was never made must not be used or deleted.
  mKey.reset();
}

TKxTLS::~TKxTLS() {
  if (!mKey) return;
  const int rc = pthread_key_delete(*mKey);
  if (rc != 0) TSystem::DebugOut(Format(kKeyDeleteFailed, rc));
}

int TKxTLS::Set(void* value) { return mKey ? pthread_setspecific(*mKey, value) : EINVAL; }

void* TKxTLS::Get() const { return mKey ? pthread_getspecific(*mKey) : nullptr; }

}  // namespace FW51
