// The class-level part of the platform object: cheat mode, the instance pointer and the small
// helpers. The settings themselves are in settings.cpp; the instance is the shell's
// (platform/engine_platform.cpp).
#include "core/platform.h"

#include <atomic>

#include "core/encrypt.h"
#include "core/file.h"
#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char kCheatMode[] = "cheatmode";
constexpr const char kCheatCode[] = "cheatcode";
constexpr const char kComputerId[] = "computerid";

// 1 / 4294967424: the largest generator value still gives a float below 1.
constexpr double kUnitFloatScale = 2.3283063671497593e-10;

std::atomic<TPlatform*> gInstance{nullptr};

}  // namespace

void TPlatform::UpdateCheatMode() {
  const str code = GetSetting(kCheatCode, "");
  const str key = GetSetting(kEncryptionKeySetting, "");
  bool on = false;
  if (!code.IsEmpty() && !key.IsEmpty()) {
    TEncrypt cipher(key);
    const str plain = cipher.DecryptText(code);
    const str computerId = GetSetting(kComputerId, "");
    // An empty identifier would match a code that deciphers to nothing.
    on = !computerId.IsEmpty() && !plain.IsEmpty() && plain == computerId;
  }
  SetSetting(kCheatMode, on ? "1" : "0");
}

TPlatform* TPlatform::GetInstance() { return gInstance.load(); }

TStringTable* TPlatform::GetStrings() {
  const TPlatform* platform = GetInstance();
  return platform ? platform->GetStringTable() : nullptr;
}

void TPlatform::SetInstance() { gInstance.store(this); }

void TPlatform::ClearInstance() {
  TPlatform* self = this;
  gInstance.compare_exchange_strong(self, nullptr);
}

TPlatform::~TPlatform() { ClearInstance(); }

void TPlatform::Sleep(int milliseconds) { TSystem::Sleep(milliseconds); }

int TPlatform::GetDeviceKind() { return TSystem::GetDeviceClass(); }

void TPlatform::SetFolders(const str& user, const str& common, const str& desktop,
                           const str& cache) {
  SetFolderRoots(user, common, desktop, cache);
}

float TPlatform::UnitFloat(uint32_t value) {
  return static_cast<float>(static_cast<double>(value) * kUnitFloatScale);
}

}  // namespace FW51
