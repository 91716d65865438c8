/*
 * Preloads the sounds, textures and animations of a restaurant in small portions while the loading
 * screen is up, then starts the game screen. The constructor starts a timed task and fills three
 * lists of names; each run of the task takes entries off them through Step and keeps what loads in
 * one shared asset map. When the lists are empty, Launch closes the open screens and runs the
 * launch script. Later loaders of the same run skip the loading and launch at once.
 */
#include "game/screens/game_loader.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "core/file.h"
#include "game/session/game_session.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "sprites/animated_texture.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kMusicFolder[] = "audio/music/";
// The menu's music stays with the menu.
constexpr const char kSkippedMusic[] = "music_h";
constexpr const char* kSharedTextures[] = {
    "restaurants/tableshadow",    "backgrounds/levelintro",   "buttons/med_chalkbutton",
    "buttons/med_chalkbuttonovr", "people/chef/stove",        "buttons/upgrade_a",
    "buttons/upgrade_b",          "buttons/smallpill_yellow", "buttons/smallpill_blue"};
constexpr const char kBackground[] = "background";
constexpr const char kUpgradesFolder[] = "upgrades/";
constexpr const char* kUpgradeKinds[] = {".png", ".jpg"};
constexpr const char kBarstoolsFolder[] = "furniture/barstools/";
// Folders of the restaurant whose pictures are kept, and whether their sub-folders count.
constexpr std::pair<const char*, int> kPictureFolders[] = {
    {"furniture/", 0}, {"props/", 0}, {"chairs/", 0}, {"food/", 1}};
constexpr const char* kTableAnimations[] = {"tables/2top.xml", "tables/4top.xml",
                                            "tables/6top.xml"};
constexpr const char* kSharedAnimations[] = {"people/chef/chef.xml", "people/mime/mime.xml"};
// A picture's extension with its dot.
constexpr size_t kExtensionLength = 4;

// Set the first time a loader starts the game screen; only the first loader of a run preloads.
bool gGameLoaderLaunched = false;

bool Contains(const str& text, const char* part) {
  return std::string(text.c_str()).find(part) != std::string::npos;
}

// Every file of the folder (and its sub-folders when recursive) the filter keeps, as it comes.
template <class Keep>
void AddFiles(std::list<str>& names, const str& folder, int recursive, Keep keep) {
  // The key lives outside the loop because each search carries on from the file found before; an
  // empty key starts it.
  str key;
  while (FW51::FindNextFile(folder, key, recursive)) {
    if (keep(key)) names.push_back(key);
  }
}

// The file's name without its extension.
str WithoutExtension(const str& path) {
  const std::string text(path.c_str());
  // Exactly four characters are cut, whatever they are, so the folders must hold files with
  // three-letter extensions: "props/vase.png" becomes "props/vase". A shorter name gives an empty
  // string.
  return text.size() < kExtensionLength
             ? str()
             : str(text.substr(0, text.size() - kExtensionLength).c_str());
}

// Every file of the folder without its extension.
void AddPictures(std::list<str>& names, const str& folder, int recursive) {
  std::list<str> files;
  AddFiles(files, folder, recursive, [](const str&) { return true; });
  for (const str& file : files) names.push_back(WithoutExtension(file));
}

}  // namespace

bool TUpdateGameloaderTask::Run() { return loader->Run(); }

TGameLoader::TGameLoader() {
  auto* step = new TUpdateGameloaderTask(this);
  step->Schedule(kStepMs, FW51::TAnimTask::kAfterRun);
  task.Start(step, GetTopModalWindow(), kClassName);
  // The lists must be filled before the first Run. With all three empty, Step goes straight to
  // kFinished and the game would start with nothing loaded.
  FillLists();
}

// The map belongs to no single loader: it is built on first use and keeps the assets after the
// loader is gone, until ReleaseAssets clears it.
FW51::TAssetMap& TGameLoader::GetLevelAssets() {
  static FW51::TAssetMap levelAssets;
  return levelAssets;
}

void TGameLoader::ReleaseAssets() { GetLevelAssets().Clear(); }

bool TGameLoader::HasLaunched() { return gGameLoaderLaunched; }

void TGameLoader::ResetLaunchedForTests() { gGameLoaderLaunched = false; }

void TGameLoader::FillLists() {
  const TGameSession* session = TGameSession::GetInstance();
  // Names are appended without a separator, so the folder has to end in a slash. Without a session
  // it is empty and the names stand alone.
  const str folder = session ? session->GetCurrentRestaurantFolder() : str();

  AddFiles(soundNames, kMusicFolder, 0,
           [](const str& key) { return !Contains(key, kSkippedMusic); });

  textureNames.push_back(folder + kBackground);
  for (const char* name : kSharedTextures) textureNames.push_back(name);
  AddFiles(textureNames, folder + kUpgradesFolder, 0, [](const str& key) {
    for (const char* kind : kUpgradeKinds) {
      if (Contains(key, kind)) return true;
    }
    return false;
  });
  AddPictures(textureNames, kBarstoolsFolder, 0);
  for (const auto& [name, recursive] : kPictureFolders) {
    AddPictures(textureNames, folder + name, recursive);
  }

  for (const char* name : kTableAnimations) animationNames.push_back(folder + name);
  for (const char* name : kSharedAnimations) animationNames.push_back(name);
}

// Takes one entry per call and returns true for it, whether or not it loaded. With two sounds,
// three textures and one animation, six calls return true and the seventh returns false.
bool TGameLoader::Step() {
  FW51::TAssetMap& assets = GetLevelAssets();
  // Each state falls through to the next within the call once its list is empty.
  if (loadState == kLoadingSounds) {
    if (!soundNames.empty()) {
      const str name = soundNames.front();
      if (std::shared_ptr<FW51::TSound> sound = FW51::TSound::Get(name, false)) {
        assets.AddAsset(name, sound);
      }
      // The entry is removed even when nothing was loaded, so a missing file cannot hold up the
      // list.
      soundNames.pop_front();
      return true;
    }
    loadState = kLoadingTextures;
  }
  if (loadState == kLoadingTextures) {
    if (!textureNames.empty()) {
      const str name = textureNames.front();
      if (std::shared_ptr<FW51::TTexture> texture = FW51::TTexture::Get(name)) {
        assets.AddAsset(name, texture);
      }
      textureNames.pop_front();
      return true;
    }
    loadState = kLoadingAnimations;
  }
  if (loadState == kLoadingAnimations) {
    if (!animationNames.empty()) {
      const str name = animationNames.front();
      if (std::shared_ptr<FW51::TAnimatedTexture> animation =
              FW51::TAnimatedTexture::Get(name, false)) {
        assets.AddAsset(name, animation);
      }
      animationNames.pop_front();
      return true;
    }
    loadState = kFinished;
  }
  return loadState != kFinished;
}

bool TGameLoader::Run() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  for (int entry = 0; entry < kEntriesPerRun; ++entry) {
    // The flag is tested first, so once a loader has launched, a later one never reaches Step and
    // preloads nothing. If the lists run out in the middle of a portion, the launch follows in the
    // same run.
    if (gGameLoaderLaunched || !Step()) {
      Launch();
      return false;
    }
    if (manager) manager->Invalidate();
  }
  return true;
}

void TGameLoader::Launch() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (manager) {
    // Every screen below the loading screen closes with it.
    for (FW51::TWindow* top = manager->GetTopModal(); top && top->GetParent();
         top = manager->GetTopModal()) {
      manager->DoPopModal(top->GetIdString());
      // If the top screen is still the same after the pop, the loop would never end, so it stops
      // here. The pointer is only compared, not used, as its window may be gone.
      if (manager->GetTopModal() == top) break;
    }
    if (FW51::TWindowScript* script = manager->GetScript()) script->DoLuaString(kLaunchLua, -1, 0);
  }
  // Set even when there is no window manager or script, so later loaders skip the preloading in
  // that case too.
  gGameLoaderLaunched = true;
}
