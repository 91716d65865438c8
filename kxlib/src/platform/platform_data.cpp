/*
 * Connects the engine's requests to the view, the display, the application delegate, the browser
 * opener and the spinner. Constructing the object seeds the C generator, sets the asset root, then
 * takes the folders and sweeps unfinished files out of them. The keyboard, cursor and input
 * methods look up their target at the moment of the call and do nothing while it is missing. The
 * spinner and the URL connection live in one shared record, filled on first use and emptied when
 * the object is destroyed. Spinner changes invalidate the window manager, so that a new frame
 * shows them.
 */
#include "platform/platform_data.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/atomic_file.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/private_file.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/activity_indicator.h"
#include "platform/app_delegate.h"
#include "platform/gl_view.h"
#include "platform/iphone_display.h"
#include "platform/metrics_manager.h"
#include "platform/url_download.h"
#include "platform/url_opener.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char kLocalizationFolder[] = "localization";
// The localized files stand in for the assets of the same names.
constexpr const char kLocalizationPrefix[] = ".";

constexpr const char kLeftoversRemoved[] =
    "TPlatformData: removed %d unfinished saves and downloads from %s";
constexpr const char kOpenBrowserLine[] = "TPlatformData::OpenBrowser: URL = %s";
constexpr int kActivityStyles = 3;
constexpr uint32_t kIgnoreInteractionTailMs = 200;

// Copies by byte count, so a zero byte inside the text does not cut it short.
std::string ToStd(const str& text) { return std::string(text.c_str(), text.ByteLength()); }

// The process-wide objects of the shell's small services; main thread only.
struct TServices {
  std::unique_ptr<UrlConnection> urlConnection;
  std::unique_ptr<ActivityIndicator> activityIndicator;
};

// The record is allocated once and not deleted, so no static destructor runs for it at process
// exit; ~TPlatformData empties its two members instead.
TServices& Services() {
  static TServices* services = new TServices;
  return *services;
}

void OpenAndRaise(const std::string& url) { OpenUrlInBrowser(url, RaiseUrlResult); }

// The engine's keyboard kinds and capitalisations as the view keeps them; unknown ones are plain
// text and sentences.
int KnownOr(int value, int low, int high, int fallback) {
  // Both bounds count as known: with low 1, high 3 and fallback 0, the value 3 stays 3 while 4 and
  // -1 become 0.
  return value >= low && value <= high ? value : fallback;
}
constexpr int kCapitalizeSentences = 0;
constexpr int kCapitalizeNone = 1;
constexpr int kCapitalizeAll = 3;

}  // namespace

TPlatformData::TPlatformData(TWindowManager* windowManager, TAssetManager* assetManager,
                             TStringTable* stringTable)
    : assetManager(assetManager), stringTable(stringTable), windowManager(windowManager) {
  std::srand(static_cast<unsigned>(TWallClock::GetTime()));
  SetAssetRoot(TSystem::GetAssetsFolder());
  InitFolders();
  version = KX_GAME_VERSION;
}

void TPlatformData::InitFolders() {
  const TFolderRoots roots = GetDefaultFolderRoots();
  userFolder = roots.user;
  commonFolder = roots.common;
  desktopFolder = roots.desktop;
  cacheFolder = roots.cache;
  // desktopFolder is left out, so no folder is made or swept for it. The log lines follow this
  // order: user, common, cache.
  for (const str* folder : {&userFolder, &commonFolder, &cacheFolder}) {
    // An empty root names no folder, and going on would hand the calls below an empty path.
    if (folder->IsEmpty()) continue;
    const std::string native = ToStd(*folder);
    MakePrivateFolders(native);
    // What a killed run left: temporary files of saves and partial downloads.
    const int removed =
        RemoveAtomicWriteLeftovers(native) + TUrlDownload::RemoveLeftoverParts(native);
    if (removed > 0) TSystem::DebugOut(str::Format(kLeftoversRemoved, removed, native.c_str()));
  }
}

void TPlatformData::MountLocalization() {
  // The folder lies beside the assets: the root /opt/game/assets and the language fr give
  // /opt/game/localization/fr. With a slash at the end of the root, parent_path would strip just
  // that slash.
  std::filesystem::path folder =
      std::filesystem::path(ToStd(GetFolderRoots().assets)).parent_path();
  folder /= kLocalizationFolder;
  folder /= ToStd(TSystem::GetLanguage());
  ScanAssetFolder(str(folder.string().c_str()), kLocalizationPrefix);
}

TPlatformData::~TPlatformData() {
  TServices& services = Services();
  // From here GetActivityIndicator answers null, so a later DrawFrameOverlay draws nothing.
  services.activityIndicator.reset();
  services.urlConnection.reset();
  // The tasks are cleared while the metrics manager still exists, so none is left in the list
  // after its deletion.
  taskList.Clear();
  delete metricsManager;
  metricsManager = nullptr;
}

void TPlatformData::OnSettingChanged(const str& name, const str& value) {
  if (name != str(kWindowTitleSetting)) return;
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->SetTitle(value);
}

void TPlatformData::OpenBrowser(const char* url) {
  if (!url) return;
  const std::string escaped = EscapeUrl(url);
  TSystem::DebugOut(str::Format(kOpenBrowserLine, escaped.c_str()));
  OpenAndRaise(escaped);
}

void TPlatformData::OpenURL(const char* url, int escape, int followRedirects) {
  TServices& services = Services();
  if (!services.urlConnection) services.urlConnection = std::make_unique<UrlConnection>();
  if (!url) return;
  // Just the value 1 escapes; 0, 2 or -1 pass the text on unchanged.
  const std::string text = escape == 1 ? EscapeUrl(url) : std::string(url);
  // Only web addresses redirect; a mailto URL (or a refused one) is answered at once.
  if (followRedirects == 1 && IsWebUrl(text)) {
    services.urlConnection->openURL(text);
    return;
  }
  OpenAndRaise(text);
}

void TPlatformData::ShowKeyboard() {
  if (TGLView* view = TGLView::getInstance()) view->exposeKeyboard();
}

void TPlatformData::HideKeyboard() {
  if (TGLView* view = TGLView::getInstance()) view->hideKeyboard();
}

void TPlatformData::SetKeyboardText(const str& text) {
  if (TGLView* view = TGLView::getInstance()) view->setKeyboardText(text);
}

void TPlatformData::SetKeyboardType(int kind) {
  if (TGLView* view = TGLView::getInstance()) {
    // Kinds inside the range reach the view unchanged, so its constants must keep the number pad
    // lowest and e-mail highest.
    view->setKeyboardType(KnownOr(kind, TGLView::kKeyboardNumberPad, TGLView::kKeyboardEmail,
                                  TGLView::kKeyboardPlain));
  }
}

void TPlatformData::SetKeyboardCapitalization(int kind) {
  if (TGLView* view = TGLView::getInstance()) {
    // 2 (words) lies inside the range 1 to 3 and passes; 0 lies below it and 7 above, and both
    // come out as sentences.
    view->setKeyboardAutoCapitalization(
        KnownOr(kind, kCapitalizeNone, kCapitalizeAll, kCapitalizeSentences));
  }
}

void TPlatformData::StartActivityIndicator(int style, int x, int y) {
  TServices& services = Services();
  if (!services.activityIndicator) {
    services.activityIndicator = std::make_unique<ActivityIndicator>();
  }
  ActivityIndicator& indicator = *services.activityIndicator;
  // State and place are read before startAnimating, which may change both; afterwards there would
  // be nothing to compare with.
  const bool wasSpinning = indicator.IsAnimating();
  const TRect wasAt = indicator.GetBounds();
  indicator.startAnimating(style >= 0 && style < kActivityStyles ? style : 0, x, y);
  // Spinning on where it spins shows nothing new: its steps ask for their own frames.
  if (wasSpinning && indicator.GetBounds() == wasAt) return;
  if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Invalidate();
}

void TPlatformData::StopActivityIndicator() {
  ActivityIndicator* indicator = GetActivityIndicator();
  // Without a running spinner the picture stays as it is, so no redraw is asked for.
  if (!indicator || !indicator->IsAnimating()) return;
  indicator->stopAnimating();
  if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Invalidate();
}

ActivityIndicator* TPlatformData::GetActivityIndicator() {
  return Services().activityIndicator.get();
}

void TPlatformData::DrawFrameOverlay() {
  if (const ActivityIndicator* indicator = GetActivityIndicator()) indicator->Draw();
}

void TPlatformData::SetIgnoreInteraction(int ignore) {
  TAppDelegate* delegate = TAppDelegate::getInstance();
  if (!delegate) return;
  if (ignore == 1) {
    delegate->beginIgnoringInteractionEvents();
  } else {
    delegate->endIgnoringInteractionEvents(kIgnoreInteractionTailMs);
  }
}

void TPlatformData::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  if (texture && display) display->SetCursor(texture, hotX, hotY);
}

void TPlatformData::ShowCursor(int show) {
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->ShowCursor(show == 1);
}

}  // namespace FW51
