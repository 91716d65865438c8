/*
 * Builds a list of level packs from the file map and shows the first five in fixed rows of a
 * window. PostChildrenInit drives the work: it caches the row windows, scans for packs, then fills
 * the rows, which needs both earlier steps. The pack list is the shared state: the scan appends to
 * it, and the rows and the Lua getters read it through one range-checked lookup. Lock states are
 * taken during the scan, while a score is read from the session when a row is filled.
 */
#include "game/screens/locked_levels.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/unlock_manager.h"
#include "windows/button.h"
#include "windows/text.h"

namespace {

constexpr const char kGameButton[] = "gamebutton_%d";
constexpr const char kLevelText[] = "leveltext_%d";
constexpr const char kDescriptionText[] = "descriptiontext_%d";
constexpr const char kStatusText[] = "statustext_%d";
constexpr const char kNameSuffix[] = "_name";
constexpr const char kDescriptionSuffix[] = "_description";
// What opens a locked pack, said on its row instead of its description.
constexpr const char kUnlockSuffix[] = "_unlock";
constexpr const char kLockedLabel[] = "levellocked";
constexpr const char kReadyLabel[] = "levelready";
constexpr const char kBestLabel[] = "levelbest";
constexpr const char kLocalisedExtension[] = ".xml_loc";
constexpr const char kExtension[] = ".xml";
constexpr int kLevelKind = 0;

FW51::str Text(const FW51::str& label) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings ? strings->GetString(label) : FW51::str();
}

// Needed because a missing label does not read as empty: the table answers it with placeholder
// text such as "#####". FillRows asks here before it chooses the unlock text.
bool HasText(const FW51::str& label) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings && strings->HasString(label);
}

void SetText(FW51::TText* text, const FW51::str& label) {
  if (text) text->SetLabel(label);
}

}  // namespace

TLockedLevels::TLockedLevels() {
  if (lua_State* state = GetWindowScriptState()) RegisterLuaFunctions(state);
}

void TLockedLevels::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  for (int i = 0; i < kRowCount; ++i) {
    // Window names count from 1 and the arrays from 0, so index 0 holds "gamebutton_1" and index 4
    // holds "gamebutton_5".
    const int row = i + 1;
    gameButtons[i] =
        FW51::window_cast<FW51::TButton>(FindChild(FW51::str::Format(kGameButton, row), -1));
    auto text = [&](const char* format) {
      return FW51::window_cast<FW51::TText>(FindChild(FW51::str::Format(format, row), -1));
    };
    rowTexts[i] = {text(kLevelText), text(kDescriptionText), text(kStatusText)};
  }
  FindPacks();
  FillRows();
}

void TLockedLevels::FindPacks() {
  const std::string folder = std::string(kFolder) + "/";
  TUnlockManager* unlocks = TUnlockManager::GetInstance();
  FW51::str key;
  while (FW51::FindNextFile(kFolder, key, 0)) {
    const std::string path(key.c_str());
    // Only files of the folder itself: "config/levels_old.xml" shares its first letters.
    if (path.compare(0, folder.size(), folder) != 0) continue;
    const std::string file = path.substr(path.rfind('/') + 1);
    // "bonus.xml_loc" and "bonus.xml" are both cut at position 5, leaving the name "bonus".
    size_t end = file.find(kLocalisedExtension);
    if (end == std::string::npos) end = file.find(kExtension);
    if (end == std::string::npos) continue;
    const FW51::str name(file.substr(0, end).c_str());
    // Without an unlock manager the pack counts as locked.
    const int locked = unlocks && unlocks->IsUnlocked(kLevelKind, name, 0) ? 0 : 1;
    // The path is rebuilt with ".xml" whichever extension was found, so both forms of a pack get
    // the same file and AddPack keeps the first.
    AddPack(name, locked, FW51::str(kFilePrefix) + name + kExtension);
  }
}

void TLockedLevels::AddPack(const FW51::str& name, int locked, const FW51::str& file) {
  const bool listed = std::any_of(packs.begin(), packs.end(),
                                  [&](const TLevelPack& pack) { return pack.file == file; });
  if (!listed) packs.push_back({name, locked, file});
}

void TLockedLevels::FillRows() {
  for (int i = 0; i < kRowCount; ++i) {
    const TRowTexts& texts = rowTexts[i];
    if (const TLevelPack* pack = PackAt(i)) {
      EnableWindow(gameButtons[i], 1);
      SetText(texts.level, Text(pack->name + kNameSuffix));
      const FW51::str unlock = pack->name + kUnlockSuffix;
      // A locked "bonus" shows "bonus_unlock" if the table has it, otherwise "bonus_description"
      // like a ready pack.
      const bool tellUnlock = pack->locked == 1 && HasText(unlock);
      SetText(texts.description, Text(tellUnlock ? unlock : pack->name + kDescriptionSuffix));
      SetText(texts.status, StatusText(*pack));
    } else {
      EnableWindow(gameButtons[i], 0);
      for (FW51::TText* text : {texts.level, texts.description, texts.status}) SetText(text, "");
    }
  }
  InvalidateScreens();
}

// The lock is tested before the score, so a locked pack never shows one. A score of 0 or less
// counts as none; 1234 is passed as text into the "levelbest" string.
FW51::str TLockedLevels::StatusText(const TLevelPack& pack) {
  if (pack.locked == 1) return Text(kLockedLabel);
  const TGameSession* session = TGameSession::GetInstance();
  const int best = session ? session->GetLevelFileScore(pack.file) : 0;
  if (best <= 0) return Text(kReadyLabel);
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings ? strings->GetString(kBestLabel, FW51::str::Format("%d", best)) : FW51::str();
}

const TLevelPack* TLockedLevels::PackAt(int index) const {
  // The sign is checked before the cast, since -1 would become a huge unsigned index. The pointer
  // stays valid only until the list grows.
  return index >= 0 && index < static_cast<int>(packs.size()) ? &packs[static_cast<size_t>(index)]
                                                              : nullptr;
}

// Lua passes the list index, counted from 0, so packs beyond the fifth row can be asked for too.
FW51::str TLockedLevels::GetFullLevelName(int index) {
  const TLevelPack* pack = PackAt(index);
  return pack ? pack->file : FW51::str();
}

bool TLockedLevels::IsButtonLocked(int index) {
  const TLevelPack* pack = PackAt(index);
  return pack && pack->locked == 1;
}

FW51::str TLockedLevels::GetDescription(int index) {
  const TLevelPack* pack = PackAt(index);
  return pack ? Text(pack->name + kDescriptionSuffix) : FW51::str();
}
