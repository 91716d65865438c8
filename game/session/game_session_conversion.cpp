// The one-time conversion of older saves: every user's level statistics and decoration upgrades
// of three restaurants were base64 text values and become binary values.
#include <algorithm>
#include <cstring>

#include "core/encrypt.h"
#include "core/prefs.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"

using FW51::str;

namespace {

// The default of a read, so that a stored value equal to it counts as absent.
constexpr const char kAbsentMarker[] = "=====";
constexpr const char kLongValue[] =
    "Save data conversion: user %d's \"%s\" holds %d bytes, more than %d; it becomes zeros";
constexpr const char kShortValue[] =
    "Save data conversion: user %d's \"%s\" holds %d bytes, fewer than %d; the rest is zero";
constexpr const char kNotSaved[] =
    "Save data conversion: the store was not saved; the old values stay for the next start";

// A binary value of exactly the size with a NUL byte before its end: no text value (stored
// with one NUL, at its end) looks like that, so it was converted already.
bool IsBinaryValue(FW51::TPrefsBase& prefs, const str& key, int size, int user) {
  if (prefs.GetBinary(key, nullptr, 0, user) != size || size < 2) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  prefs.GetBinary(key, bytes.data(), size, user);
  return std::find(bytes.begin(), bytes.end() - 1, 0) != bytes.end() - 1;
}

}  // namespace

bool TGameSession::DecodeLegacyValue(const str& key, int user, std::vector<uint8_t>& bytes) const {
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) return false;
  const str text = prefs->GetString(key, kAbsentMarker, user);
  if (text == str(kAbsentMarker)) return false;
  const int length = text.ByteLength();
  bytes.assign(static_cast<size_t>(FW51::Base64DecodedSize(length)), 0);
  bytes.resize(static_cast<size_t>(FW51::Base64Decode(bytes.data(), text.c_str(), length)));
  return true;
}

int TGameSession::ReadLegacyBinaryPref(const str& key, void* buffer, int size, int user) const {
  std::vector<uint8_t> bytes;
  if (!DecodeLegacyValue(key, user, bytes)) return -1;
  const int length = static_cast<int>(bytes.size());
  if (!buffer || size < length) return length;
  if (length > 0) std::memcpy(buffer, bytes.data(), static_cast<size_t>(length));
  return 0;
}

void TGameSession::ConvertLegacyValue(const str& key, int size, int user) {
  FW51::TPrefsBase* prefs = Prefs();
  if (IsBinaryValue(*prefs, key, size, user)) return;
  std::vector<uint8_t> value(static_cast<size_t>(size), 0);
  std::vector<uint8_t> decoded;
  if (DecodeLegacyValue(key, user, decoded)) {
    const int length = static_cast<int>(decoded.size());
    if (length > size) {
      FW51::TSystem::DebugOut(str::Format(kLongValue, user, key.c_str(), length, size));
    } else {
      std::copy(decoded.begin(), decoded.end(), value.begin());
      if (length < size) {
        FW51::TSystem::DebugOut(str::Format(kShortValue, user, key.c_str(), length, size));
      }
    }
  }
  prefs->SetBinary(key, value.data(), size, user, false);
}

void TGameSession::ConvertSaveDataToV12() {
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) return;
  const int users = prefs->GetUserCount();
  for (int user = 0; user < users; ++user) {
    for (const char* restaurant : kConvertedRestaurants) {
      ConvertLegacyValue(str(kLevelStatsPrefix) + restaurant, kLevelStatsSize, user);
      ConvertLegacyValue(str(kDecorUpgradesPrefix) + restaurant, kDecorUpgradesSize, user);
    }
  }
}

void TGameSession::ConvertSaveDataIfNeeded() {
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) return;
  const int shared = TProfilesModule::kSharedSection;
  if (prefs->GetInt(kConvertedKey, 0, shared) == 1) return;
  // Everything in memory first, then one atomic save with the flag: a store on disk is either
  // wholly old or wholly converted.
  ConvertSaveDataToV12();
  prefs->SetInt(kConvertedKey, 1, shared, false);
  if (!prefs->Save()) FW51::TSystem::DebugOut(kNotSaved);
}
