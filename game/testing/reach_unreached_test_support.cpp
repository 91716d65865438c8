// The names the reach check lets stand out of a player's reach, each with its reason. Keep it as
// short as the platform allows; a name taken into reach must leave the list, or the check fails.
#include <iterator>

#include "game/testing/reach_scan_test_support.h"

namespace reach_scan {

namespace {

// The reasons a name may stay out of reach.
constexpr const char kCheat[] = "developer-only: cheats";
// Adjacent literals join into one text, so a piece that is continued must end in a space, or two
// words run together. The clause about the location is there for LogCurrentLocation, which shares
// this reason with the rating and store names.
constexpr const char kNoAppStore[] =
    "no platform here: app store (rating, store links, tell a friend); the location only goes "
    "out with a rating";
// Rests on the configuration, not on the window files: once a server is set, the reason fails for
// all its rows together. PostMetrics is one of them, though it stands near the table's end, away
// from the e-mail and login names.
constexpr const char kNoServer[] = "no platform here: works only with a server, and none is set";
// Unlike the library names, the two globals under this reason must not be brought into reach just
// by adding a call to a window file: the program has already reported the level's start or end by
// itself, so one level would be counted twice.
constexpr const char kReportedByTheProgram[] =
    "the level intro and the level's end report these events themselves; a script's call would "
    "report them twice";
// Depends on the bundle's levels: once the bundle has levels for that restaurant, the window type
// ChooseRestaurantGoddess has to be placed somewhere and its row removed.
constexpr const char kNoGoddessLevels[] = "the goddess's restaurant has no levels in this bundle";
// For Lua globals that work here but that no window file needs. The reason holds only as long as
// no reached Lua calls the name; the first window that does so takes the name into reach, and its
// row has to go.
constexpr const char kScriptLibrary[] =
    "script library: offered to window files, and no window of this bundle needs it";
// The counterpart of the script library for window types. These come into reach by being placed,
// not by being called, so the rows with this reason carry kWindowType.
constexpr const char kWindowLibrary[] =
    "window library: offered to window files, and no window of this bundle places it";
// Stands for ChangeCurrentUserName alone, and falls away as soon as a screen lets the player edit
// an existing name.
constexpr const char kNoRename[] =
    "no screen of this bundle renames a player: a new name makes a new player";
// Two separate facts hold this up: the player cannot get or pick decor, and the floor does not
// report a decor item under the pointer. A change to either one calls for a new look at
// DecorButton and EnterUpgradeScreen, the two globals kept out by it.
constexpr const char kDecorScreens[] =
    "the decor window between levels: no screen gives a way to own or choose decor (owned decor "
    "comes only from converted saves and is drawn at level start), and the floor reports no decor "
    "item under the pointer, so the window would show nothing";
// Differs from kScriptLibrary in that a call does exist, inside a function of the engine's Lua.
// The scan counts a named function's body only once that function is called or handed on, so the
// inner call alone leaves the global out of reach. If a window file starts to call such an engine
// function, the globals its body calls come into reach too, and their rows must go with it.
constexpr const char kLibraryWrapper[] =
    "script library: only a function of the engine's own Lua calls it (sprites, movies, focus, "
    "bitmaps, hotkeys, the splash, dialogs, table dumps), and no window of this bundle calls that "
    "function";
// Holds for globals whose answer a window file could ask for, while the screen's own code already
// uses that answer directly.
constexpr const char kTheScreenAnswersItself[] =
    "the screen fills its own rows and acts on its own choice; its window file has no need to "
    "ask";
// Covers both kinds of name: window types such as XSellWindow and the Lua globals LaunchGameLink
// and SetupXSell. If the menu's tab opens another form, check the rows of both kinds.
constexpr const char kOtherMoreGamesForms[] =
    "other forms of the more-games window: the menu's tab opens the freemium list";

// Each row is kind, name, reason. All three are plain C strings, so two swapped columns still
// compile. Names are spelled exactly as registered, with case and leading underscore, as in
// toparams and _Unload. Rows of one reason are not all together: DestroyWindow and SetFlags stand
// among the wrapper rows with kScriptLibrary, so search the whole table for a constant before
// changing its text. No row has the kind kWindowFile, so no window file is excused here.
const TUnreached kUnreached[] = {
    {kLuaGlobal, "ActivateCheat", kCheat},
    {kLuaGlobal, "CheatsEnabled", kCheat},
    {kLuaGlobal, "PrintLRUTextureCache", kCheat},
    {kLuaGlobal, "RuntimeDebugCheck", kCheat},
    {kLuaGlobal, "WinLevel", kCheat},
    {kLuaGlobal, "GetAppRateFlag", kNoAppStore},
    {kLuaGlobal, "GetAppRated", kNoAppStore},
    {kLuaGlobal, "LogAppRatingEvent", kNoAppStore},
    {kLuaGlobal, "LogCurrentLocation", kNoAppStore},
    {kLuaGlobal, "OpenAppStore", kNoAppStore},
    {kLuaGlobal, "OpenTellAFriend", kNoAppStore},
    {kLuaGlobal, "SetAppRateFlag", kNoAppStore},
    {kLuaGlobal, "SetAppRated", kNoAppStore},
    {kLuaGlobal, "EnableEmailKeys", kNoServer},
    {kLuaGlobal, "GetBVJXProfileId", kNoServer},
    {kLuaGlobal, "LogoutPressed", kNoServer},
    {kLuaGlobal, "NewServerGetPlayerEmail", kNoServer},
    {kLuaGlobal, "NewServerHasPlayerEmail", kNoServer},
    {kLuaGlobal, "ServerGetPlayerEmail", kNoServer},
    {kLuaGlobal, "ServerHasPlayerEmail", kNoServer},
    {kLuaGlobal, "LogCompleteLevelEvent", kReportedByTheProgram},
    {kLuaGlobal, "LogStartLevelEvent", kReportedByTheProgram},
    {kWindowType, "ChooseRestaurantGoddess", kNoGoddessLevels},
    {kLuaGlobal, "DecorButton", kDecorScreens},
    {kLuaGlobal, "EnterUpgradeScreen", kDecorScreens},
    {kWindowType, "MoreGamesWidget", kOtherMoreGamesForms},
    {kWindowType, "ScrollingWindow", kOtherMoreGamesForms},
    {kWindowType, "XSellWindow", kOtherMoreGamesForms},
    {kLuaGlobal, "ChangeCurrentUserName", kNoRename},
    {kWindowType, "AnimWindow", kWindowLibrary},
    {kWindowType, "Doodle", kWindowLibrary},
    {kWindowType, "Slider", kWindowLibrary},
    {kWindowType, "SpriteWindow", kWindowLibrary},
    {kLuaGlobal, "ActivateHelpClock", kScriptLibrary},
    {kLuaGlobal, "ActivatePauseClock", kScriptLibrary},
    {kLuaGlobal, "AddButtonAnimation", kScriptLibrary},
    {kLuaGlobal, "AdvanceCookingGestureTutorial", kScriptLibrary},
    {kLuaGlobal, "AllowQuitCofirm", kScriptLibrary},
    {kLuaGlobal, "CheckOtherMusic", kScriptLibrary},
    {kLuaGlobal, "CheckedLoadGame", kScriptLibrary},
    {kLuaGlobal, "CloseNamedWindow", kScriptLibrary},
    {kLuaGlobal, "CreateChild", kScriptLibrary},
    {kLuaGlobal, "CurrentlyInGame", kScriptLibrary},
    {kLuaGlobal, "CustomSetFocus", kScriptLibrary},
    {kLuaGlobal, "DoBackflip", kScriptLibrary},
    {kLuaGlobal, "FillRect", kScriptLibrary},
    {kLuaGlobal, "FlushMetrics", kScriptLibrary},
    {kLuaGlobal, "GenerateUuid", kScriptLibrary},
    {kLuaGlobal, "GetAnimateNeloOnMap", kScriptLibrary},
    {kLuaGlobal, "GetButtonName", kScriptLibrary},
    {kLuaGlobal, "GetButtonToggleState", kScriptLibrary},
    {kLuaGlobal, "GetChecked", kScriptLibrary},
    {kLuaGlobal, "GetConfig", kScriptLibrary},
    {kLuaGlobal, "GetCurrentEpochTime", kScriptLibrary},
    {kLuaGlobal, "GetCurrentLevelStr", kScriptLibrary},
    {kLuaGlobal, "GetCurrentLevelTag", kScriptLibrary},
    {kLuaGlobal, "GetCurrentRestaurantFolder", kScriptLibrary},
    {kLuaGlobal, "GetCurrentTimeStamp", kScriptLibrary},
    {kLuaGlobal, "GetCurrentVenue", kScriptLibrary},
    {kLuaGlobal, "GetElapsedTimeInSec", kScriptLibrary},
    {kLuaGlobal, "GetLastUnlockedRestaurant", kScriptLibrary},
    {kLuaGlobal, "GetLevelMode", kScriptLibrary},
    {kLuaGlobal, "GetLevelScore", kScriptLibrary},
    {kLuaGlobal, "GetLocalization", kScriptLibrary},
    {kLuaGlobal, "GetMajorSystemVersion", kScriptLibrary},
    {kLuaGlobal, "GetMinorSystemVersion", kScriptLibrary},
    {kLuaGlobal, "GetProfileId", kScriptLibrary},
    {kLuaGlobal, "GetSavedGlobalFlag", kScriptLibrary},
    {kLuaGlobal, "GetState", kScriptLibrary},
    {kLuaGlobal, "GetVersion", kScriptLibrary},
    {kLuaGlobal, "GetWindowX", kScriptLibrary},
    {kLuaGlobal, "GetWindowY", kScriptLibrary},
    {kLuaGlobal, "GotExpert", kScriptLibrary},
    {kLuaGlobal, "GotGoal", kScriptLibrary},
    {kLuaGlobal, "HasCheckedLoadGame", kScriptLibrary},
    {kLuaGlobal, "HideMainMenu", kScriptLibrary},
    {kLuaGlobal, "InQuitCofirm", kScriptLibrary},
    {kLuaGlobal, "IsCrossSellActive", kScriptLibrary},
    {kLuaGlobal, "IsCurrentTimeInRange", kScriptLibrary},
    {kLuaGlobal, "IsEnabled", kScriptLibrary},
    {kLuaGlobal, "IsFirstLaunch", kScriptLibrary},
    {kLuaGlobal, "IsMaximized", kScriptLibrary},
    {kLuaGlobal, "IsMovieReady", kScriptLibrary},
    {kLuaGlobal, "IsSettingEnabled", kScriptLibrary},
    {kLuaGlobal, "JsonParse", kScriptLibrary},
    {kLuaGlobal, "JsonStringify", kScriptLibrary},
    {kLuaGlobal, "LoadGameAssets", kScriptLibrary},
    {kLuaGlobal, "LoaderReset", kScriptLibrary},
    {kLuaGlobal, "OpenBrowser", kScriptLibrary},
    {kLuaGlobal, "OpenUrl", kScriptLibrary},
    {kLuaGlobal, "PI", kScriptLibrary},
    {kLuaGlobal, "PauseComicScreenTimer", kScriptLibrary},
    {kLuaGlobal, "PauseCookingGestureSfx", kScriptLibrary},
    {kLuaGlobal, "PauseMusic", kScriptLibrary},
    {kLuaGlobal, "PlaySound", kScriptLibrary},
    {kLuaGlobal, "PostMessageToParent", kScriptLibrary},
    {kLuaGlobal, "QueryJumpToMenu", kScriptLibrary},
    {kLuaGlobal, "QueryMuteGame", kScriptLibrary},
    {kLuaGlobal, "QueryRestartMode", kScriptLibrary},
    {kLuaGlobal, "QuitConfirmPause", kScriptLibrary},
    {kLuaGlobal, "RandFloat", kScriptLibrary},
    {kLuaGlobal, "RandRange", kScriptLibrary},
    {kLuaGlobal, "RecordMetric", kScriptLibrary},
    {kLuaGlobal, "ReleaseGameAssets", kScriptLibrary},
    {kLuaGlobal, "RemoveSprite", kScriptLibrary},
    {kLuaGlobal, "ResetTutorial", kScriptLibrary},
    {kLuaGlobal, "ScaleCoordinate", kScriptLibrary},
    {kLuaGlobal, "ScaleX", kScriptLibrary},
    {kLuaGlobal, "ScaleY", kScriptLibrary},
    {kLuaGlobal, "SetButtonToggleState", kScriptLibrary},
    {kLuaGlobal, "SetLabel", kScriptLibrary},
    {kLuaGlobal, "SetMetricInt", kScriptLibrary},
    {kLuaGlobal, "SetPosition", kScriptLibrary},
    {kLuaGlobal, "SetSavedGlobalFlag", kScriptLibrary},
    {kLuaGlobal, "SetTopModalOnly", kScriptLibrary},
    {kLuaGlobal, "SetVersion", kScriptLibrary},
    {kLuaGlobal, "ShowAnyCursor", kScriptLibrary},
    {kLuaGlobal, "ShowGoddessComic", kScriptLibrary},
    {kLuaGlobal, "SkipFirstFrame", kScriptLibrary},
    {kLuaGlobal, "StartComicScreenTimer", kScriptLibrary},
    {kLuaGlobal, "StringToClipboard", kScriptLibrary},
    {kLuaGlobal, "StripKeyFromLabel", kScriptLibrary},
    {kLuaGlobal, "TagHotKey", kScriptLibrary},
    {kLuaGlobal, "UpdateCurrentLevel", kScriptLibrary},
    {kLuaGlobal, "toparams", kScriptLibrary},
    // Called only by functions of the engine's own Lua that nothing calls.
    {kLuaGlobal, "CreateSprite", kLibraryWrapper},
    {kLuaGlobal, "DebugOut", kLibraryWrapper},
    {kLuaGlobal, "DestroyWindow", kScriptLibrary},
    {kLuaGlobal, "GetTimer", kLibraryWrapper},
    {kLuaGlobal, "GetWindowDepth", kLibraryWrapper},
    {kLuaGlobal, "ImageLoaded", kLibraryWrapper},
    {kLuaGlobal, "InitSpriteLibrary", kLibraryWrapper},
    {kLuaGlobal, "PostCreateSprite", kLibraryWrapper},
    {kLuaGlobal, "RealSetFocus", kLibraryWrapper},
    {kLuaGlobal, "SetFlags", kScriptLibrary},
    {kLuaGlobal, "StopMovie", kLibraryWrapper},
    {kLuaGlobal, "UpdateWindow", kLibraryWrapper},
    {kLuaGlobal, "_GetMovieVariable", kLibraryWrapper},
    {kLuaGlobal, "_IsMoviePlaying", kLibraryWrapper},
    {kLuaGlobal, "_RegisterHotkey", kLibraryWrapper},
    {kLuaGlobal, "_SetBitmap", kLibraryWrapper},
    {kLuaGlobal, "_SetMovieVariable", kLibraryWrapper},
    {kLuaGlobal, "_SetState", kLibraryWrapper},
    {kLuaGlobal, "_StartMovie", kLibraryWrapper},
    {kLuaGlobal, "_Unload", kLibraryWrapper},
    {kLuaGlobal, "AnimatedSprite", kScriptLibrary},
    {kLuaGlobal, "Sprite", kScriptLibrary},
    {kLuaGlobal, "PostMetrics", kNoServer},
    {kLuaGlobal, "LaunchGameLink", kOtherMoreGamesForms},
    {kLuaGlobal, "SetupXSell", kOtherMoreGamesForms},
    {kLuaGlobal, "GetDescription", kTheScreenAnswersItself},
    {kLuaGlobal, "GetSelectedPlayerName", kTheScreenAnswersItself},
};

}  // namespace

// The reference stays good until the program's static objects are destroyed, so callers may keep
// it and the pointers in its rows.
const std::vector<TUnreached>& UnreachedList() {
  // Built on the first call and once only, even with several threads, so it can be used from
  // another file's static initialisation. The length comes from the array itself: a new row needs
  // no count changed. Only the pointers are copied; the texts are constants that live as long as
  // the program.
  static const std::vector<TUnreached> list(std::begin(kUnreached), std::end(kUnreached));
  return list;
}

}  // namespace reach_scan
