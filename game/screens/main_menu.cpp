/*
 * Runs the main menu: its music and sprites, the opening fade, the player greeting, the layout for
 * each orientation and the session actions its scripts call. The constructor starts sound and
 * animation and decides whether the reminder question is due; PostChildrenInit then prepares the
 * child windows and schedules Animate. Animate moves the fade and opens the question or a waiting
 * reminder, but only while the menu's own modal window is on top. Two file-level variables outlive
 * any single menu: whether one was shown before, and the reminder text still waiting.
 */
#include "game/screens/main_menu.h"

#include <algorithm>
#include <string>

#include "core/file.h"
#include "core/key_names.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/cross_sell.h"
#include "game/screens/pre_loader.h"
#include "game/screens/screen_fade.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "game/sim/restaurant_list.h"
#include "platform/platform_services.h"
#include "script/clock.h"
#include "services/promotional_network.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "windows/button.h"
#include "windows/game_state.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kHair[] = "backgrounds/hair";
constexpr const char kEyes[] = "backgrounds/eyes";
constexpr const char kMainAnimation[] = "main";
// The reminder question over the menu, in a modal window of the panel's name.
constexpr const char kAskRemindersLua[] = "DoModal('scripts/reminders.lua')";
constexpr const char kNotificationsOn[] = "Notifications Enabled";
constexpr const char kNotificationsOff[] = "Notifications Disabled";
constexpr const char kGamesPlayed[] = "Games Played";
constexpr const char kEndless[] = "Endless";
constexpr const char kStory[] = "Story";
constexpr const char kXSellClicks[] = "++XSellClickThruCount";
constexpr const char kHelpPressed[] = "++HelpPressedCount";
constexpr const char kGuest[] = "Guest";

constexpr const char kWelcomeLabel[] = "formattext.welcome";
constexpr const char* kWelcomeTexts[] = {"welcomePortrait", "welcomeLandscape"};
constexpr const char* kChangePlayerButtons[] = {"changeplayer_portrait", "changeplayer_landscape"};
constexpr const char kCrossSellFile[] = "xsell/xsell.xml";
constexpr const char kMoreGames[] = "moregames";
constexpr const char kEditors[] = "editors";
constexpr const char kFade[] = "screenfade";
constexpr const char kLanguages[] = "language_selectors";
constexpr const char kCrossSell[] = "CrossSell";
constexpr const char kLoginWindow[] = "facebook_login_button_window";
constexpr const char kLogoutWindow[] = "facebook_logout_button_window";
constexpr const char kConnectButton[] = "friendfeed_connect_button";
constexpr const char kLogoutButton[] = "friendfeed_logout_button";
constexpr const char* kPortraitParts[] = {
    "portrait_kelvanelogo", "gamemode1_portrait_button_group", "options_portrait_button_group",
    "highscores_portrait_button_group", "help_portrait_button_group"};
constexpr const char* kLandscapeParts[] = {
    "landscape_kelvanelogo", "gamemode1_landscape_button_group", "options_landscape_button_group",
    "highscores_landscape_button_group", "help_landscape_button_group"};
// Brought to the top of their siblings, landscape first.
constexpr const char* kButtonGroups[] = {
    "gamemode1_landscape_button_group",  "options_landscape_button_group",
    "highscores_landscape_button_group", "help_landscape_button_group",
    "gamemode1_portrait_button_group",   "options_portrait_button_group",
    "highscores_portrait_button_group",  "help_portrait_button_group"};
constexpr int kToTop = 1;

// The tell-a-friend mail.
constexpr const char kMailSubject[] = "tellafriend.subject";
constexpr const char kMailBody[] = "tellafriend.body";
constexpr const char kFullUrlMark[] = "FULL_VERSION_URL";
constexpr const char kLiteUrlMark[] = "LITE_VERSION_URL";
// The store links the mail carries; configuration, empty unless set.
constexpr const char kFullUrlSetting[] = "tellafriend.full_version_url";
constexpr const char kLiteUrlSetting[] = "tellafriend.lite_version_url";

// Kept outside the class so that it survives the menu: the first menu of a run fades in, and later
// ones start with the fade at 0.
bool gMainMenuShown = false;
// The reminder waiting for a menu on top.
str gWaitingReminder;

FW51::str Text(const char* label, const str& argument = str()) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings ? strings->GetString(label, argument) : str();
}

void SetStatus(const str& name, const str& value) {
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) state->SetState(name, value);
}

// The three writes belong together and in this order: the name opens the record, the value goes
// in, and the same name closes it.
void RecordStatus(const char* name, const str& value) {
  SetStatus("begin-status", name);
  SetStatus("add-value", value);
  SetStatus("end-status", name);
}

void CountMetric(const char* name) {
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) state->SetStateInt(name, 0);
}

// The first occurrence of the mark replaced by the text.
std::string ReplaceFirst(std::string text, const char* mark, const str& by) {
  // A text without the mark comes back unchanged. An empty replacement removes the mark, so "Get
  // LITE_VERSION_URL now" keeps only the words around it.
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(mark), by.c_str());
  return text;
}

std::shared_ptr<FW51::TAnimatedSprite> StartAnimation(const char* texture) {
  std::shared_ptr<FW51::TAnimatedSprite> sprite = FW51::TAnimatedSprite::Create(0);
  sprite->SetTexture(FW51::TAnimatedTexture::Get(texture, true));
  sprite->PlayAnimation(kMainAnimation);
  return sprite;
}

// Without a session or its clock the time reads 0, so the difference Animate takes is 0 as well
// and the fade holds its starting value.
uint32_t SessionTime() {
  const TGameSession* session = TGameSession::GetInstance();
  return session && session->GetSessionClock() ? session->GetSessionClock()->GetTime() : 0;
}

}  // namespace

// The notification prompt

void TMainMenu::TAlertCallback::OnAlertButton(int button) {
  TGameSession* session = TGameSession::GetInstance();
  // Only the "other" button means yes; any different button number switches notifications off.
  // Either answer marks the question as shown, so a later menu does not ask again.
  const bool on = button == FW51::TLocalNotifications::kOtherButton;
  if (session) {
    session->SetNotificationAlertShown();
    session->SetNotificationsEnabled(on);
  }
  RecordStatus(on ? kNotificationsOn : kNotificationsOff, GetCurrentTimeStamp());
}

// The menu

TMainMenu::TMainMenu() {
  if (lua_State* state = GetWindowScriptState()) RegisterLuaFunctions(state);
  StartMusic();
  hair = StartAnimation(kHair);
  eyes = StartAnimation(kEyes);
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->ApplyStagedContent();
  }
  // Only the decision is made here; Animate asks later, when the menu is on top. Without a session
  // there is no place to keep the answer, so nothing is asked.
  const TGameSession* session = TGameSession::GetInstance();
  // Asked in the game's own window, drawn over the menu, not as a system box over a window
  // that does not draw until it is answered.
  reminderQuestionDue = session && !session->WasNotificationAlertShown();
}

TMainMenu::~TMainMenu() {
  if (music) music->Stop();
}

// Called by the constructor and again for the restart message. The sound is fetched anew each
// time, and a null result simply leaves the menu silent.
void TMainMenu::StartMusic() {
  music = FW51::TSound::Get(kMusic, false);
  if (music) music->Play(true, 0.0f);
}

// Both values outlast a menu, so a test that expects first-menu behaviour has to clear them.
void TMainMenu::ResetFirstMenuForTests() {
  gMainMenuShown = false;
  gWaitingReminder = str();
}

// There is one slot: a new text replaces one that has not been shown yet, and an empty text means
// nothing is waiting. The panel itself is opened by Animate.
void TMainMenu::ShowReminder(const str& text) { gWaitingReminder = text; }

const str& TMainMenu::GetWaitingReminder() { return gWaitingReminder; }

void TMainMenu::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  SetWelcomeName();
  if (!FW51::FileExists(kCrossSellFile)) EnableChildWindow(this, kMoreGames, 0);
  // Stays hidden until OnEditorKey enables it.
  EnableChildWindow(this, kEditors, 0);
  if (FW51::TModalWindow* modal = GetModalParent()) {
    modal->SetDefaultFocus(this);
    modal->SetSize(kScreenDesignRect.right, kScreenDesignRect.bottom);
  }
  // The flag must be read before the next line sets it; the other way round even the first menu
  // would start at 0 and never fade.
  fadeStartAlpha = gMainMenuShown ? 0.0f : kFirstFadeAlpha;
  gMainMenuShown = true;
  fade = FW51::window_cast<TScreenFade>(FindChild(kFade, -1));
  if (fade) fade->SetFade(fadeStartAlpha);
  // The fade is timed from here and not from construction, so time spent creating the children
  // does not shorten it.
  fadeStartTime = SessionTime();
  ApplyOrientation(GetDisplayOrientation());
  for (const char* name : kButtonGroups) {
    if (FW51::TWindow* group = FindChild(name, -1)) group->SetZOrder(kToTop);
  }
  EnableChildWindow(this, kLanguages, 0);
  // Scheduled after the fade window, its starting value and its start time are set, since Animate
  // reads all three.
  ScheduleAnimation(kAnimateMs, FW51::TAnimTask::kAfterRun);
}

// The work does not end with the fade: ShowReminder can store a text at any later moment, so every
// pass looks for one again.
bool TMainMenu::Animate() {
  // Unsigned subtraction gives the right distance even if the clock has wrapped past its maximum
  // in between.
  const uint32_t elapsed = SessionTime() - fadeStartTime;
  // Progress is capped at 1, which keeps the fade value from going below 0. Halfway through
  // kFadeMs, t is 0.5 and the fade stands at half its starting value.
  const float t = std::min(static_cast<float>(elapsed) / static_cast<float>(kFadeMs), 1.0f);
  const float alpha = (1.0f - t) * fadeStartAlpha;
  // Once the value stops changing, the screens are no longer invalidated on each pass.
  if (fade && fade->GetFade() != alpha) {
    fade->SetFade(alpha);
    InvalidateScreens();
  }
  // Once the menu is the top screen (the loading screen over it has gone).
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TModalWindow* modal = GetModalParent();
  // Leaving here consumes nothing: the due question and the waiting text are kept for a later
  // pass, for example while the loading screen covers the menu.
  if (!manager || !modal || manager->GetTopModal() != modal || !manager->GetScript()) return true;
  if (reminderQuestionDue) {
    // Cleared before the script runs, so the question opens once per menu even if the script leads
    // back here. When a reminder is waiting too, the question goes first and the reminder follows
    // once the menu is on top again.
    reminderQuestionDue = false;
    manager->GetScript()->DoLuaString(kAskRemindersLua, -1, 0);
  } else if (!gWaitingReminder.IsEmpty()) {
    // The text is copied and the slot emptied before anything else, so a reminder is used up even
    // when notifications turn out to be off and no panel opens.
    const str text = gWaitingReminder;
    gWaitingReminder = str();
    // Switched off since it came due: no longer wanted.
    if (!TGameSession::AreNotificationsEnabled()) return true;
    manager->GetScript()->DoLuaString(str("DoModal('") + kReminderScript + "')", -1, 0);
    // If the script opened a panel, it is now the top modal window. If the top is still the menu's
    // own, there is no panel to write to and the label is left alone.
    FW51::TWindow* panel = manager->GetTopModal();
    if (auto* body = FW51::window_cast<FW51::TText>(
            panel && panel != modal ? panel->FindChild(kReminderText, -1) : nullptr)) {
      // The text comes from the user's folder: it shows as written, never as markup.
      body->SetLabel(FW51::TText::EscapeMarkup(text));
    }
  }
  return true;
}

bool TMainMenu::OnMessage(FW51::TMessage* message) {
  // The message of interest is wrapped inside another, so the inner one is compared. Everything
  // except the restart request returns false and is left unhandled.
  FW51::TMessage* inner = message ? FW51::GetInnerMessage(message) : nullptr;
  if (!inner || inner->type != kRestartMusicMessage) return false;
  StartMusic();
  return true;
}

// Climbs from the window to its nearest modal ancestor and checks the flags at each step, so a
// button inside a hidden group does not count as shown. The modal window's own flags are checked
// before it ends the climb. A null window, or a chain that never meets a modal window, gives
// false.
bool TMainMenu::IsShown(const FW51::TWindow* window) {
  constexpr int kShown = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;
  for (const FW51::TWindow* w = window; w; w = w->GetParent()) {
    if (!w->HasFlags(kShown)) return false;
    if (w->HasFlags(FW51::TWindow::kFlagModal)) return true;
  }
  return false;
}

bool TMainMenu::OnMouseDown(const FW51::TPoint& point) {
  const FW51::TPoint corner(0, 0);
  if (IsShown(FindChild(kLoginWindow, -1))) {
    FW51::TWindow* connect = FindChild(kConnectButton, -1);
    if (IsShown(connect)) connect->OnMouseDown(corner);
  }
  // Evaluated after the connect button has had the press, so it sees whatever visibility that
  // press left behind.
  if (IsShown(FindChild(kLogoutWindow, -1))) {
    FW51::TWindow* logout = FindChild(kLogoutButton, -1);
    if (IsShown(logout)) logout->OnMouseDown(corner);
  }
  if (auto* crossSell = FW51::window_cast<TCrossSell>(FindChild(kCrossSell, -1))) {
    crossSell->OnMenuPress(point);
  }
  return true;
}

// Needs both cheats enabled and one of the two page keys. Any other case returns false and leaves
// the "editors" window as it was.
bool TMainMenu::OnEditorKey(int key) {
  const TGameSession* session = TGameSession::GetInstance();
  if (!session || !session->CheatsEnabled() ||
      (key != FW51::kKeyPageUp && key != FW51::kKeyPageDown)) {
    return false;
  }
  EnableChildWindow(this, kEditors, 1);
  InvalidateScreens();
  return true;
}

bool TMainMenu::GetDesignRect(FW51::TRect* rect) {
  return WriteDesignRect(rect, kScreenDesignRect);
}

// Orientation 0 selects the portrait parts and every other value the landscape ones. Both lists
// are written each time, so switching never leaves parts of the previous layout enabled.
void TMainMenu::ApplyOrientation(int orientation) {
  for (const char* name : kPortraitParts) EnableNamedWindow(name, orientation == 0 ? 1 : 0);
  for (const char* name : kLandscapeParts) EnableNamedWindow(name, orientation != 0 ? 1 : 0);
}

// Sets both the portrait and the landscape windows, so a later change of orientation needs no new
// greeting. With no users, the greeting and the change-player buttons are all disabled. It can be
// called again, since each branch undoes the other.
void TMainMenu::SetWelcomeName() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (profiles && profiles->GetNumUsers() > 0) {
    for (const char* name : kChangePlayerButtons) EnableChildWindow(this, name, 1);
    // A typed name shows as typed, never as markup.
    const str welcome =
        Text(kWelcomeLabel, FW51::TText::EscapeMarkup(profiles->GetCurrentUserName()));
    for (const char* name : kWelcomeTexts) {
      FW51::TWindow* window = FindChild(name, -1);
      if (!window) continue;
      EnableWindow(window, 1);
      if (auto* text = FW51::window_cast<FW51::TText>(window)) text->SetLabel(welcome);
    }
    return;
  }
  for (const char* name : kWelcomeTexts) EnableChildWindow(this, name, 0);
  for (const char* name : kChangePlayerButtons) EnableChildWindow(this, name, 0);
}

// Returns the session to story mode, level 0 and the catalog's first restaurant; without a catalog
// the restaurant name becomes empty.
void TMainMenu::SetDefaultGameSettings() {
  TGameSession* session = TGameSession::GetInstance();
  if (!session) return;
  const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog();
  session->SetCurrentRestaurant(catalog ? catalog->GetFirstName() : str());
  session->SetCurrentLevel(0);
  session->SetCurrentGameMode(TGameSession::kStoryMode);
  session->SetLevelMode(0);
}

bool TMainMenu::ShowIntroComic() {
  const TGameSession* session = TGameSession::GetInstance();
  // True with 0 or 1 unlocked levels and false from 2 on, as well as without a session.
  return session && session->GetTotalUnlockedLevels() < 2;
}

void TMainMenu::OpenAppStore(const str& link) {
  // Counted before the link is opened, because opening it can send the game to the background.
  CountMetric(kXSellClicks);
  FW51::TPlatformServices::OpenURL(link, 0, 1);
}

void TMainMenu::RegisterHelpPressedMetric() { CountMetric(kHelpPressed); }

// Everything that is not endless mode is recorded as story, including the case without a session.
void TMainMenu::RegisterGameModeMetric() {
  const TGameSession* session = TGameSession::GetInstance();
  const bool endless = session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
  RecordStatus(kGamesPlayed, endless ? kEndless : kStory);
}

void TMainMenu::OpenTellAFriend() {
  const str subject = Text(kMailSubject);
  std::string body = Text(kMailBody).c_str();
  // An unset link reads as an empty string, so its mark disappears from the mail instead of being
  // shown to the reader.
  body = ReplaceFirst(body, kFullUrlMark, FW51::TPlatform::GetSetting(kFullUrlSetting, str()));
  body = ReplaceFirst(body, kLiteUrlMark, FW51::TPlatform::GetSetting(kLiteUrlSetting, str()));
  const str url = str("mailto:") + "?subject=" + subject + "&body=" + "<html><body>" +
                  str(body.c_str()) + "</body></html>";
  FW51::TPlatformServices::OpenURL(url, 1, 0);
}

// Does something only when the logout window exists but is not shown. It then presses the connect
// button, provided that button and the login window are both shown.
void TMainMenu::LogoutPressed() {
  const FW51::TWindow* logout = FindChild(kLogoutWindow, -1);
  if (!logout || IsShown(logout)) return;
  auto* connect = FW51::window_cast<FW51::TButton>(FindChild(kConnectButton, -1));
  if (IsShown(FindChild(kLoginWindow, -1)) && connect && IsShown(connect)) connect->Press();
}

// Does nothing once the assets are loaded. Otherwise it pushes an empty modal window and runs the
// loading script inside it; while that window is on top, Animate holds back the reminder panels.
void TMainMenu::PreloadAssets() {
  if (TPreLoader::IsPreloaded()) return;
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (!manager) return;
  manager->PushModal(new FW51::TModalWindow());
  // The window just pushed is now the top one, so this fetches it back to be named and filled.
  FW51::TWindow* loading = manager->GetTopModal();
  loading->SetName(kLoadingScript);
  manager->RunScriptInWindow(loading, kLoadingScript);
}

// Translates the panel's yes or no into the alert's button numbers, so the answer is stored and
// recorded in one place, OnAlertButton.
void TMainMenu::AnswerReminders(bool yes) {
  alertCallback.OnAlertButton(yes ? FW51::TLocalNotifications::kOtherButton
                                  : FW51::TLocalNotifications::kCancelButton);
}

// Acts only when there are no users, so repeated calls add at most one guest and existing profiles
// are untouched. The greeting is not refreshed here; that takes a call to SetWelcomeName.
void TMainMenu::CreateGuestUser() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (profiles && profiles->GetNumUsers() == 0) profiles->CreateNewUser(kGuest);
}
