// The platform object of this shell: the subsystems' registrations, start-up, the reactions to
// setting writes, engine initialisation and teardown, and the instance services.
#include "platform/engine_platform.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/asset_manager.h"
#include "core/encrypt.h"
#include "core/file.h"
#include "core/format.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/thread.h"
#include "core/xml_document.h"
#include "models/3d_effect.h"
#include "models/container_file.h"
#include "models/inking_effect.h"
#include "models/toon_shading_effect.h"
#include "models/silhouette.h"
#include "platform/first_peek_handler.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "platform/platform_services.h"
#include "platform/post_settings.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "render/surface_texture.h"
#include "render/texture.h"
#include "render/tile_atlas.h"
#include "script/script_code.h"
#include "sound/ima4_data_source.h"
#include "sound/ogg_data_source.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "sprites/animated_texture.h"
#include "sprites/kx_mini_vec_draw.h"
#include "windows/game_state.h"
#include "windows/screen.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"
#include "windows/window_shell.h"

namespace FW51 {
namespace {

// Setting names.
constexpr const char kCheatCode[] = "cheatcode";
constexpr const char kComputerId[] = "computerid";
constexpr const char kMemoryMax[] = "memorymax";
constexpr const char kVirtualVram[] = "virtualvram";
constexpr const char kDownloadUrl[] = "downloadurl";
constexpr const char kStringTest[] = "stringtest";
constexpr const char kFirstPeek[] = "firstpeek";
constexpr const char kGameName[] = "gamename";
constexpr const char kVersion[] = "version";
constexpr const char kNoFlipCenter[] = "noflipcenter";
constexpr const char kInitCacheSetting[] = "initcache";
constexpr const char kWidthSetting[] = "width";
constexpr const char kHeightSetting[] = "height";

// Fixed memory settings, overriding the settings file.
constexpr int kMemoryMaxBytes = 0x20000000;
constexpr int kVirtualVramBytes = 0x3400000;

constexpr const char kEngineVersion[] = "5, 1, 45, 0";
constexpr const char kBannerFormat[] = "Fernwick build version %s";
constexpr const char kGameVersionFormat[] = "%s, version %s.";
constexpr const char kSettingsFileName[] = "settings.xml";
constexpr const char kSettingsNotLoaded[] = "StartUp: settings file %s not loaded (error %d)";

constexpr std::string_view kUrlOption = "-url=";
constexpr std::string_view kStringTestOption = "--stringtest";

constexpr const char kStringsFile[] = "strings.xml";
constexpr std::string_view kExtraStringsPrefix = "string";
constexpr std::string_view kExtraStringsExtension = ".xml";
constexpr const char* kExtraStringsRoots[] = {"user:", "common:"};

constexpr const char kSystemCursorName[] = "__systemcursor__.png";
// The random generator's key is three records of four words, twelve words in all; the constructor
// sizes its buffer and steps through it with these two values.
constexpr int kSeedRecords = 3;
constexpr int kSeedRecordWords = 4;

// The built-in cursor: a 32x32 indexed-colour PNG of an arrow.
constexpr unsigned char kSystemCursorPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x03, 0x00, 0x00, 0x00, 0x44,
    0xa4, 0x8a, 0xc6, 0x00, 0x00, 0x00, 0x09, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0xff, 0x00,
    0x00, 0x00, 0xff, 0xff, 0xff, 0x58, 0xa4, 0x89, 0xa9, 0x00, 0x00, 0x00, 0x01, 0x74, 0x52,
    0x4e, 0x53, 0x00, 0x40, 0xe6, 0xd8, 0x66, 0x00, 0x00, 0x00, 0x57, 0x49, 0x44, 0x41, 0x54,
    0x78, 0xda, 0xed, 0xd2, 0x3b, 0x0e, 0x00, 0x20, 0x08, 0x03, 0x50, 0xea, 0xfd, 0x0f, 0xad,
    0xe2, 0x6f, 0x6a, 0x6b, 0xe2, 0x6a, 0xe7, 0x97, 0x40, 0x28, 0x11, 0x36, 0xb0, 0xc0, 0x09,
    0x14, 0x38, 0x60, 0x44, 0x03, 0x5a, 0x74, 0x20, 0x45, 0x02, 0x25, 0x06, 0x10, 0x62, 0x02,
    0x2e, 0x16, 0xa0, 0x62, 0x03, 0x26, 0x0e, 0x20, 0x62, 0x2d, 0x99, 0xa1, 0x87, 0x32, 0x4b,
    0xa2, 0x83, 0x80, 0x28, 0x0b, 0xaa, 0x90, 0x1c, 0xac, 0x66, 0xe0, 0xaa, 0xb1, 0xbb, 0x4e,
    0xf1, 0xf8, 0x37, 0xf6, 0x37, 0x7f, 0x64, 0x2a, 0x5f, 0xa0, 0x00, 0xed, 0x73, 0x16, 0x38,
    0xc8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

std::string ToStd(const str& text) { return std::string(text.c_str(), text.ByteLength()); }
str ToStr(std::string_view text) { return str(text.data(), static_cast<int>(text.size())); }

bool IsNamed(const str& name, const char* constant) { return name == str(constant); }

// Runs for writes made before the constructor has called SetInstance as well as later ones, so
// both the platform and its data are tested before the change is passed on.
void OnSettingWritten(const str& name, const str& value) {
  if (IsNamed(name, kEncryptionKeySetting) || IsNamed(name, kCheatCode) ||
      IsNamed(name, kComputerId)) {
    TPlatform::UpdateCheatMode();
  }
  TPlatform* platform = TPlatform::GetInstance();
  if (platform && platform->GetData()) platform->GetData()->OnSettingChanged(name, value);
}

// Handles the command-line options that become settings.
void ApplyCommandLine(const str& commandLine) {
  std::string line = ToStd(commandLine);
  if (const size_t at = line.find(kUrlOption); at != std::string::npos) {
    // Only the URL is searched for the later options.
    line = line.substr(at + kUrlOption.size());
    // With no space after the URL, find gives npos and substr keeps all the rest; "-url=abc -x"
    // leaves "abc".
    line = line.substr(0, line.find(' '));
    TPlatform::SetSetting(kDownloadUrl, ToStr(line));
  }
  if (line.find(kStringTestOption) != std::string::npos) TPlatform::SetSetting(kStringTest, "1");
}

// Loads "strings.xml", then every "string*.xml" file directly under the user and common roots.
void LoadStringTables(TStringTable& table) {
  // Labels are translated only when the main table loads. The window manager is reached through
  // the platform instance, so this relies on the constructor having called SetInstance already.
  if (table.ClearAndLoad(kStringsFile)) {
    const TPlatform* platform = TPlatform::GetInstance();
    if (TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr) {
      manager->SetTranslateLabels(true);
    }
  }
  for (const char* root : kExtraStringsRoots) {
    const std::string_view prefix(root);
    // The last name found goes back into the next FindNextFile call, so name starts empty for each
    // root and must not be altered inside the loop.
    str name;
    while (FindNextFile(root, name, 0)) {
      // Found names are expected to begin with their root: "user:string_a.xml" loses the five
      // characters of "user:" and is tested as "string_a.xml". A name shorter than the root would
      // make substr throw.
      const std::string_view file = std::string_view(name.c_str()).substr(prefix.size());
      if (file.substr(0, kExtraStringsPrefix.size()) == kExtraStringsPrefix &&
          file.find(kExtraStringsExtension) != std::string_view::npos) {
        table.Load(name);
      }
    }
  }
}

}  // namespace

// StartUp calls this before its other steps, so the loaders, effect kinds and sound sources can be
// looked up by the time the platform object is constructed and begins to load things.
void TEnginePlatform::RegisterSubsystems() {
  // Asset loaders by file extension.
  TScriptCode::RegisterAssetLoader();
  TTexture::RegisterAssetLoaders();
  TTileAtlas::RegisterAssetLoader();
  TAnimatedTexture::RegisterAssetLoaders();
  TSound::RegisterAssetLoaders();
  TContainerFile::RegisterAssetLoaders();
  // TTexture::Get makes surface textures of image files.
  TSurfaceTexture::InstallFileTextureMaker();
  // The effect kinds model files name.
  T2dEffect::RegisterMessageKind();
  T3dEffect::RegisterMessageKind();
  TToonShadingEffect::RegisterMessageKind();
  TInkingEffect::RegisterMessageKind();
  // Sound data sources by file extension.
  RegisterSoundSource("ogg", &TOggDataSourceBuilder::GetInstance());
  RegisterSoundSource("caf", &TIma4DataSourceBuilder::GetInstance());
  // What windows need of the shell: the keyboard and web links.
  TWindowShell::Set(&TPlatformServices::GetWindowShell());
}

// Called by StartUp and again by the constructor, so setting writes are observed from whichever
// comes first; the second call merely installs the same function.
void TEnginePlatform::InstallSettingReactions() { SetSettingObserver(&OnSettingWritten); }

// Prepares what has to exist before the platform object: registrations, the setting observer, the
// main thread and device settings, then the settings file. When that file cannot be used, the
// failure is logged and the method returns early, so no settings come from it and the texture
// flags are not loaded.
void TEnginePlatform::StartUp() {
  RegisterSubsystems();
  InstallSettingReactions();
  TThread::InitMainThread();
  TSystem::SetDeviceSettings();

  str version(kEngineVersion);
  version.Replace(", ", ".", str::kAll);
  TSystem::DebugOut(Format(kBannerFormat, version));

  str assets = TSystem::GetAssetsFolder();
  if (assets.IsEmpty()) assets = GetDefaultFolderRoots().assets;
  // For an assets folder of "/app" this gives "::/app/settings.xml".
  const str path = str::Concat(str::Concat("::", assets), str::Concat("/", kSettingsFileName));
  TXmlDocument document;
  // A document that loads but has no root element is treated as a failure too, because the loop
  // below goes through RootElement() without testing it.
  if (!document.LoadFileByName(path, TIXML_ENCODING_UTF8) || !document.RootElement()) {
    TSystem::DebugOut(str::Format(kSettingsNotLoaded, path.c_str(), document.GetErrorId()));
    return;
  }
  UpdateCheatMode();
  // Each child element of the root is one setting, its tag being the name and its text the value.
  // GetText gives null for an element without text, which is stored as an empty string. The writes
  // go through SetSetting, so the observer installed above sees them.
  for (const TiXmlElement* element = document.RootElement()->FirstChildElement(); element;
       element = element->NextSiblingElement()) {
    const char* text = element->GetText();
    SetSetting(element->Value(), text ? text : "");
  }
  TTexture::LoadTextureFlags();
}

// Takes ownership of platformData, which the destructor deletes. The order of the steps matters:
// the instance is set before settings are written, the command line comes after the settings file
// read by StartUp, and the file map is built before the string tables are loaded. A null
// platformData is allowed; the steps that need it are then skipped.
TEnginePlatform::TEnginePlatform(TPlatformData* platformData) : TPlatform(platformData) {
  InstallSettingReactions();
  UpdateCheatMode();
  // JPEG 2000 images decode through OpenJPEG, which needs no set-up.
  SetInstance();

  // Written after SetInstance so that OnSettingWritten can pass the values on to the platform
  // data. They are stored as decimal text: 0x20000000 becomes "536870912" (512 MiB) and 0x3400000
  // becomes "54525952" (52 MiB).
  SetSetting(kMemoryMax, Format("%d", kMemoryMaxBytes));
  SetSetting(kVirtualVram, Format("%d", kVirtualVramBytes));
  if (data) ApplyCommandLine(data->commandLine);

  if (data) {
    uint32_t key[kSeedRecords * kSeedRecordWords];
    // Record i starts at word i * 4, so the three calls fill words 0-3, 4-7 and 8-11. The buffer
    // is not cleared first, so each call has to write all four of its words.
    for (int i = 0; i < kSeedRecords; ++i) ReadMachineIdRecord(key + i * kSeedRecordWords);
    data->random.SeedByArray(key, kSeedRecords * kSeedRecordWords);
  }
  // The manager's task list (this platform's) owns the script from now on.
  if (data && data->windowManager) data->windowManager->SetScript(new TWindowScript());

  str computerId;
  BuildComputerId(computerId);
  // The observer reacts to this name by calling UpdateCheatMode again, so the cheat mode worked
  // out at the top of the constructor is refreshed once the id is known.
  SetSetting(kComputerId, computerId);
  if (data)
    SetFolders(data->userFolder, data->commonFolder, data->desktopFolder, data->cacheFolder);

  if (GetSettingBool(kFirstPeek)) SetFirstPeek(true);
  // PostSettings(false) is called only when the firstpeek setting is off; a true result installs
  // the handler in that case as well.
  if (GetSettingBool(kFirstPeek) || PostSettings(false)) {
    TGameState::AddHandler(new TFirstPeekHandler);
  }

  // Registered before the scan so that a file of the same name in the assets replaces it.
  AddMemoryFile(kSystemCursorName, kSystemCursorPng, sizeof kSystemCursorPng);
  BuildFileMap();
  TPlatformData::MountLocalization();

  // "strings.xml" is asked for by its bare name, so the tables are loaded only after the file map
  // is built and the localization mounted.
  if (data && data->stringTable) LoadStringTables(*data->stringTable);

  const str gameName = GetSetting(kGameName, TSystem::GetGameName());
  const str gameVersion = data ? data->GetVersion() : str();
  TSystem::DebugOut(Format(kGameVersionFormat, gameName, gameVersion));
  // Stores the name back, so that when the setting was absent later readers find the system's game
  // name there instead of needing the same fallback.
  SetSetting(kGameName, gameName);
  SetSetting(kVersion, gameVersion);

  // The sound data sources were registered with the subsystems at start-up.
  if (data && data->assetManager) data->assetManager->Idle();
  if (GetSettingBool(kNoFlipCenter)) TTexture::SetNoFlipCenter();
}

// Tears the services down in dependent order: windows and tasks go first, while the string table,
// asset manager, renderer and sound manager still exist, and the platform data goes after the
// services it points to. Pointers in data are set to null after each delete because the getters
// can still be called through the instance until ClearInstance.
TEnginePlatform::~TEnginePlatform() {
  TSilhouette::FreeBuffers();
  if (data) {
    delete data->windowManager;
    data->windowManager = nullptr;
    data->taskList.Clear();
  }
  TKxMiniVecDraw::ReleaseInstance();
  TRenderer::DeleteInstance();
  delete TSoundManager::GetInstance();
  // From here on OnSettingWritten finds no platform, so a setting write can no longer reach the
  // data that is about to be deleted.
  ClearInstance();
  if (data) {
    delete data->stringTable;
    data->stringTable = nullptr;
    delete data->assetManager;
    data->assetManager = nullptr;
    // The bootstrapper's record still holds this address and those of the deleted services; its
    // Shutdown resets the record right after deleting the platform.
    delete data;
    data = nullptr;
  }
  // Posting comes before the settings and the file map are cleared, and the exit statistics are
  // sent only when PostSettings(true) returns true.
  if (PostSettings(true)) PostExitStats();
  ClearSettings();
  ClearFileMap();
  ParseExclusionList("-*", 1);
  // JPEG 2000 images decode through OpenJPEG, which needs no release.
}

// Like the getters below, returns null when the object was constructed without platform data, so
// callers have to test the result.
TWindowManager* TEnginePlatform::GetWindowManager() const {
  return data ? data->windowManager : nullptr;
}

TStringTable* TEnginePlatform::GetStringTable() const { return data ? data->stringTable : nullptr; }

TAssetManager* TEnginePlatform::GetAssetManager() const {
  return data ? data->assetManager : nullptr;
}

TMetricsManager* TEnginePlatform::GetMetricsManager() const {
  return data ? data->metricsManager : nullptr;
}

TTaskList* TEnginePlatform::GetTaskList() const { return data ? &data->taskList : nullptr; }

void TEnginePlatform::AddTask(TTask* task) {
  if (data) data->taskList.AddTask(task);
}

bool TEnginePlatform::RemoveTask(TTask* task) { return data && data->taskList.RemoveTask(task); }

// The listener list is a member of this object and not of data, so unlike AddTask it works without
// platform data.
void TEnginePlatform::AddListenerTask(TTask* task) { listenerTasks.AddTask(task); }

bool TEnginePlatform::RemoveListenerTask(TTask* task) { return listenerTasks.RemoveTask(task); }

uint32_t TEnginePlatform::GetTime() const { return TSystem::GetMilliseconds(); }

void TEnginePlatform::RequestExit() {
  if (data) data->RequestExit();
}

uint32_t TEnginePlatform::Random() { return data ? data->random.GenRand() : 0; }

// Draws from the same generator as Random, so a call to either moves the sequence on for both.
// Without data the result is low, which still lies in the requested range.
int TEnginePlatform::RandomRange(int low, int high) {
  return data ? data->random.GenRange(low, high) : low;
}

str TEnginePlatform::GetClipboardText() const {
  // SDL's clipboard belongs to its video subsystem.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return str();
  char* text = SDL_GetClipboardText();
  if (!text) return str();
  const str result(text);
  // SDL allocated the text, so SDL_free has to release it, and only after result has been built
  // from it.
  SDL_free(text);
  return result;
}

int TEnginePlatform::SetClipboardText(const str&) { return 0; }

str TEnginePlatform::FormatTime(const str& format) const {
  return TSystem::FormatLocalTime(format);
}

void TEnginePlatform::OpenBrowser(const char* url) { TPlatformData::OpenBrowser(url); }

// Loads the texture if needed before handing it to the display. The shared pointer kept in data
// holds the texture alive while it serves as the cursor; passing null skips the load and drops
// that reference.
void TEnginePlatform::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
  if (texture && !texture->IsLoaded()) texture->Load();
  TPlatformData::SetCursor(texture, hotX, hotY);
  if (data) data->cursor = texture;
}

void TEnginePlatform::ShowCursor(bool show) { TPlatformData::ShowCursor(show ? 1 : 0); }

void TEnginePlatform::SetIgnoreInteraction(bool ignore) {
  TPlatformData::SetIgnoreInteraction(ignore ? 1 : 0);
}

TPlatform::TDisplayMode TEnginePlatform::GetScreenMode() const {
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  return display ? *display->GetScreenMode() : TDisplayMode();
}

// Applies a mode to the window tree and the renderer; a mode with either render dimension unset is
// ignored. The render size goes to the root window and the clip rectangle, while the renderer's
// settings get the mode's own size: for a 960x640 mode rendered at 480x320, the root and clip are
// 480x320 and the settings "960" and "640".
void TEnginePlatform::SetScreenMode(const TDisplayMode& mode) {
  if (mode.renderWidth == TDisplayMode::kUnset || mode.renderHeight == TDisplayMode::kUnset) return;
  if (TWindowManager* manager = TWindowManager::GetInstance()) {
    if (!manager->GetRootWindow()) manager->SetRootWindow(new TScreen());
    manager->GetRootWindow()->SetSize(mode.renderWidth, mode.renderHeight);
  }
  if (TRenderer* renderer = TRenderer::FindInstance()) {
    // The pop and push replace the top clip rectangle, so repeated mode changes do not deepen the
    // stack. This expects the screen's own rectangle to be on top, not one pushed during drawing.
    renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, mode.renderWidth, mode.renderHeight));
    renderer->OnSetting(kInitCacheSetting, "1");
    renderer->OnSetting(kWidthSetting, str::Format("%d", mode.width));
    renderer->OnSetting(kHeightSetting, str::Format("%d", mode.height));
  }
  // The result is dropped: the call is there so that the shared drawing object exists from now on.
  // The destructor releases it.
  TKxMiniVecDraw::GetInstance();
}

int TEnginePlatform::GetPointerMode() const { return data ? data->pointerMode : 0; }

}  // namespace FW51
