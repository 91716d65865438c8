/*
 * Keeps player profiles as numbered sections of a preferences store, with the selected index in
 * the shared section. User data is not cached, so queries read the store afresh. Creating and
 * deleting users both end in SetCurrentUser, which stores the index and has the options module
 * apply that user's mute settings.
 */
#include "game/session/profiles_module.h"

#include <string>

#include "core/prefs.h"
#include "game/session/lua_helpers.h"
#include "game/session/options_module.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

TProfilesModule* gInstance = nullptr;

// Changes only the bytes A to Z, so the bytes of a multi-byte UTF-8 letter stay as they are and
// have to match exactly.
std::string AsciiLower(const str& text) {
  std::string lower(text.c_str(), static_cast<size_t>(text.ByteLength()));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

void TProfilesModule::Create() { new TProfilesModule(nullptr); }

TProfilesModule* TProfilesModule::GetInstance() { return gInstance; }

void TProfilesModule::Destroy() { delete gInstance; }

TProfilesModule::TProfilesModule(FW51::TPrefsBase* store) : prefs(store) {
  if (!prefs) {
    prefs = new FW51::TPrefs(true);
    ownsPrefs = true;
  }
  gInstance = this;
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
}

TProfilesModule::~TProfilesModule() {
  // A module constructed later may have taken over the instance, which must then stay.
  if (gInstance == this) gInstance = nullptr;
  if (ownsPrefs) delete prefs;
}

int TProfilesModule::GetCurrentUser() { return prefs->GetInt(kCurrentUserKey, -1, kSharedSection); }

str TProfilesModule::GetCurrentUserName() {
  // The fallback is 0 here but -1 in GetCurrentUser: an absent key reads user 0's name, while a
  // stored -1 reads the shared section.
  return GetUserName(prefs->GetInt(kCurrentUserKey, 0, kSharedSection));
}

str TProfilesModule::GetUserName(int index) { return prefs->GetString(kNameKey, str(), index); }

int TProfilesModule::GetNumUsers() { return prefs->GetUserCount(); }

void TProfilesModule::CreateNewUser(const str& name) {
  // Indices start at 0, so the count is the next free one: with two users the new one gets 2.
  const int user = GetNumUsers();
  prefs->SetString(kNameKey, name, user, false);
  prefs->SetInt(kMapShownKey, 0, user, true);
  prefs->SetString(kProfileIdKey, str(), user, true);
  // Has to precede the selection, because it copies from the user who is still current.
  TOptionsModule::CopyMuteSettingsToUser(user);
  SetCurrentUser(user, true);
}

void TProfilesModule::SetCurrentUser(int index, bool force) {
  if (index >= GetNumUsers() || index < kSharedSection) return;
  if (GetCurrentUser() == index && !force) return;
  prefs->SetInt(kCurrentUserKey, index, kSharedSection, true);
  // Clearing the selection with -1 leaves the volumes as they were.
  if (index >= 0) TOptionsModule::ApplyMuteSettings();
}

void TProfilesModule::ChangeCurrentUserName(const str& name) {
  prefs->SetString(kNameKey, name, prefs->GetInt(kCurrentUserKey, 0, kSharedSection), true);
}

void TProfilesModule::DeleteUser(int index) {
  prefs->DeleteUser(index);
  // The count is taken after the deletion: deleting 0 of three gives 1, deleting the sole user
  // gives -1. Force matters because the same index may now name another user.
  const int next = index - 1 >= 0 ? index - 1 : GetNumUsers() - 1;
  SetCurrentUser(next, true);
}

bool TProfilesModule::IsNameInUse(const str& name) {
  const std::string wanted = AsciiLower(name);
  const int users = GetNumUsers();
  for (int user = 0; user < users; ++user) {
    if (AsciiLower(GetUserName(user)) == wanted) return true;
  }
  return false;
}

str TProfilesModule::GetProfileId() {
  const int section = GetCurrentUser();
  str id = prefs->GetString(kProfileIdKey, str(), section);
  // CreateNewUser stores an empty id, so an empty one counts as not made yet.
  if (!id.IsEmpty()) return id;
  id = GenerateUuid();
  prefs->SetString(kProfileIdKey, id, section, true);
  return id;
}

void TProfilesModule::SetSavedGlobalFlag(const str& key, bool on) {
  prefs->SetInt(key, on ? 1 : 0, kSharedSection, true);
}

bool TProfilesModule::GetSavedGlobalFlag(const str& key) {
  return prefs->GetInt(key, 0, kSharedSection) != 0;
}
