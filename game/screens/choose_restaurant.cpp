/*
 * Runs the map on which the player picks a restaurant and the heroine stands at a level. The
 * constructor turns the restaurant list into areas that can be tapped, and PostChildrenInit
 * settles where a story game goes on and stores it in the session. Touches pass through the
 * handler to the mouse methods: a story tap switches restaurant through ShowRestaurant, while an
 * endless pick needs press and release on one area and opens the difficulty popup. The popups for
 * a locked restaurant and the rating sign are flagged on release and opened by Animate.
 */
#include "game/screens/choose_restaurant.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/map_nelo.h"
#include "game/screens/mouse_cursor.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/restaurant_list.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "windows/button.h"
#include "windows/game_state.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kDiner[] = "diner";
// The rate-the-app sign: an area of the map, not a restaurant of the story.
constexpr const char kRateTheApp[] = "ratetheapp";
// Filled with a restaurant's name and a picture kind: "diner" and "up" give
// "restaurants/diner/map/up".
constexpr const char kPictureFormat[] = "restaurants/%1%/map/%2%";
// In the same order as the picture pointers in the constructor, which pairs the two by index.
constexpr const char* kPictureKinds[] = {"up", "down", "locked"};
constexpr const char kStatueFormat[] = "restaurants/goddess/map/statue_%1%";
constexpr const char kPickSound[] = "audio/sfx/sfx_food_ready_1_snd?group=0";
constexpr const char kMusic[] = "audio/music/music_j?group=1";
constexpr const char kMapSound[] = "audio/sfx/sfx_meta_map?group=0";
constexpr const char kGamesPlayed[] = "Games Played";
constexpr const char kEndless[] = "Endless";
constexpr const char kStory[] = "Story";
constexpr const char kNelo[] = "mapnelo";
constexpr const char kTrail[] = "trailwindow";
constexpr const char kHiddenNelo[] = "nelo";
// The parts of a story game that an endless one hides, and the other way round.
constexpr const char* kStoryParts[] = {"neloscareer",    "careerinfo", "play",
                                       "bestscoreimage", "bestscore",  "career_star"};
constexpr const char* kEndlessParts[] = {"endlessshift", "endlessinfo"};
constexpr const char kBestScore[] = "bestscore";
constexpr const char kInstructions[] = "metamap_instructions";
constexpr const char kInstructionsLabel[] = "map.instructions.full";
constexpr const char kLevelButton[] = "level%d";
// Level buttons are numbered across the whole map: the restaurant's row times ten plus the level,
// both from 0, so level 3 of row 2 is "level23".
constexpr int kLevelsPerRestaurant = 10;
// The heroine stands in front of the restaurant of the level picked, her feet just below its
// picture's bottom edge, its ten levels spread along its front from left to right; she is
// placed 5 pixels higher and settles onto her spot.
constexpr int kFrontDy = 25;
constexpr int kSettleDy = -5;
constexpr float kWalkSpeed = 180.0f;
// The game's end: she walks slowly to the diner's door.
constexpr int kGameEndX = 602;
constexpr int kGameEndY = 533;
constexpr float kGameEndSpeed = 3.0f;
// Row 1, level 9: the spot from which the closing walk starts.
constexpr int kGameEndButton = 19;
// Levels count from 0, so this is the tenth.
constexpr int kGameEndLevel = 9;

FW51::TWindowManager* Manager() { return FW51::TWindowManager::GetInstance(); }

// Does nothing while there is no window manager or no script.
void RunLua(const char* text) {
  FW51::TWindowManager* manager = Manager();
  if (FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr) {
    script->DoLuaString(text, -1, 0);
  }
}

void SetStatus(const str& name, const str& value) {
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) state->SetState(name, value);
}

}  // namespace

// The touch handler

bool TChooseRestaurant::TChooseRestaurantTouchHandler::OnTouchBegan(FW51::TTrackedTouch* touch) {
  FW51::TWindowManager* manager = Manager();
  const FW51::TModalWindow* modal = map->GetModalParent();
  // The map ignores touches while another dialog, such as the difficulty popup, is on top.
  if (!manager || !modal || manager->GetTopModal() != modal) return false;
  FW51::TPoint point(touch->x, touch->y);
  map->GlobalToLocal(point);
  switch (touch->phase) {
    case FW51::TEvent::TTouchInfo::kBegan:
      // Presses reach no window here: an endless game's pick starts from the touch, which
      // stays unclaimed so that its release comes back.
      if (map->IsEndless()) map->OnMouseDown(point);
      return false;
    case FW51::TEvent::TTouchInfo::kMoved:
      return map->OnMouseMove(point);
    case FW51::TEvent::TTouchInfo::kEnded:
      // True comes back just for a completed endless pick; a story tap answers false even when it
      // was acted on.
      return map->OnMouseUp(point);
    default:
      return false;
  }
}

// Does nothing with the change itself: moves and releases are told apart by their phase in
// OnTouchBegan.
bool TChooseRestaurant::TChooseRestaurantTouchHandler::OnTouchChanged(FW51::TTrackedTouch*) {
  return true;
}

// The map

TChooseRestaurant::TChooseRestaurant()
    : touchHandler(std::make_shared<TChooseRestaurantTouchHandler>(this)) {
  // The restaurant list has to exist by now, as it is used without a check; a missing session just
  // leaves the areas locked.
  const TRestaurantList* catalog = TRestaurantList::GetInstance();
  const TGameSession* session = TGameSession::GetInstance();
  TRestaurantList::TIterator it = catalog->Begin();
  const TRestaurantInfo* record = nullptr;
  while (catalog->GetNext(&it, &record)) {
    auto area = std::make_unique<TMapRestaurant>();
    area->name = record->name;
    std::shared_ptr<FW51::TTexture>* pictures[] = {&area->up, &area->down, &area->locked};
    for (size_t i = 0; i < std::size(pictures); ++i) {
      *pictures[i] =
          FW51::TTexture::Get(FW51::Format(kPictureFormat, record->name, kPictureKinds[i]));
    }
    area->location = record->location;
    area->size = record->size;
    // Read while the map is built; OnMouseUp goes by this flag and does not ask the session again.
    area->unlocked = session && session->GetNumUnlockedLevels(record->name) > 0;
    areas.push_back(std::move(area));
  }
  if (lua_State* state = GetWindowScriptState()) RegisterLuaFunctions(state);
  pickSound = FW51::TSound::Get(kPickSound, true);
  for (int i = 0; i < kStatueCount; ++i) {
    // File numbers start at 1, so index 0 loads "statue_1".
    statues[static_cast<size_t>(i)] = FW51::TTexture::Get(FW51::Format(kStatueFormat, i + 1));
  }
  // The three calls make up one record, so the value has to come between begin and end.
  SetStatus("begin-status", kGamesPlayed);
  SetStatus("add-value", IsEndless() ? kEndless : kStory);
  SetStatus("end-status", kGamesPlayed);
  music = FW51::TSound::Get(kMusic, false);
  if (music) music->Play(true, 0.0f);
  mapSound = FW51::TSound::Get(kMapSound, false);
  if (mapSound) mapSound->Play(false, 0.0f);
}

TChooseRestaurant::~TChooseRestaurant() {
  if (music) music->Stop();
}

// Without a session the map behaves as in a story game.
bool TChooseRestaurant::IsEndless() const {
  const TGameSession* session = TGameSession::GetInstance();
  return session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
}

void TChooseRestaurant::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  FW51::TWindow* parent = GetParent();
  // The heroine's window is not looked for among this window's children but under the grandparent.
  // It may not be found, hence the null checks wherever nelo is used.
  if (FW51::TWindow* grandparent = parent ? parent->GetParent() : nullptr) {
    nelo = FW51::window_cast<TMapNelo>(grandparent->FindChild(kNelo, 1));
    if (nelo && grandparent->FindChild(kTrail, 1)) nelo->SetZOrder(1);
  }
  if (FW51::TModalWindow* modal = GetModalParent()) modal->SetDefaultFocus(this);

  TGameSession* session = TGameSession::GetInstance();
  str restaurant;
  int level = 0;
  // Without a session the name stays empty and the level 0.
  if (session) session->GetLastLevelPlayed(&restaurant, &level);
  if (IsEndless()) {
    // An endless game has no level to go on with, so mapIndex and the session's current level are
    // left alone.
    for (const char* name : kStoryParts) EnableChildWindow(this, name, 0);
  } else {
    for (const char* name : kEndlessParts) EnableChildWindow(this, name, 0);
    if (session) {
      // The last level played is the one to go on with while it is open; otherwise (a level
      // past a restaurant's last, a restaurant locked again) the next level to play.
      if (level < 0 || !session->LevelUnlocked(restaurant, level)) {
        // If the level played last is no longer open, as with a level 10 where the levels end at
        // 9, play goes on at the highest open level of the last unlocked restaurant.
        restaurant = session->GetLastUnlockedRestaurant();
        level = NextLevel(restaurant);
      }
      session->SetCurrentRestaurant(restaurant);
      session->SetCurrentLevel(level);
    }
    mapIndex = GetRestaurantIndex(restaurant);
  }
  EnableNamedWindow(kHiddenNelo, 0);
  ShowBestScore(restaurant, level);
  ScheduleAnimation(kAnimateMs, FW51::TAnimTask::kAfterRun);
  // Touches already under way are dropped, so that one begun before the map opened does not end as
  // a pick on it.
  FW51::TTouchDispatcher::GetInstance()->CancelAllTouches();
}

bool TChooseRestaurant::GetDesignRect(FW51::TRect* rect) {
  return WriteDesignRect(rect, kScreenDesignRect);
}

// Gives the position in the list with the rating sign left out, which is the row used for
// numbering the level buttons. An unknown name and a row from kMapRestaurantRows on both give 0,
// the same answer as for the first restaurant.
int TChooseRestaurant::GetRestaurantIndex(const str& name) {
  const TRestaurantList* catalog = TRestaurantList::GetInstance();
  TRestaurantList::TIterator it = catalog->Begin();
  const TRestaurantInfo* record = nullptr;
  int index = 0;
  while (catalog->GetNext(&it, &record)) {
    if (record->name == str(kRateTheApp)) continue;
    if (record->name == name) return index < kMapRestaurantRows ? index : 0;
    ++index;
  }
  return 0;
}

void TChooseRestaurant::ShowBestScore(const str& restaurant, int level) {
  auto* text = FW51::window_cast<FW51::TText>(FindChild(kBestScore, -1));
  if (!text) return;
  const TGameSession* session = TGameSession::GetInstance();
  const int score = session ? session->GetLevelStats(restaurant, level).score : 0;
  text->SetLabel(str::Format("%d", score));
}

// The right and bottom edges lie outside: with left 100 and width 50, x from 100 to 149 hits.
// Where areas overlap, the earlier one in the list wins.
TMapRestaurant* TChooseRestaurant::FindRestaurantAt(const FW51::TPoint& point) {
  for (const auto& area : areas) {
    const int left = static_cast<int>(area->location.x);
    const int top = static_cast<int>(area->location.y);
    const int width = static_cast<int>(area->size.x);
    const int height = static_cast<int>(area->size.y);
    if (point.x >= left && point.x < left + width && point.y >= top && point.y < top + height) {
      return area.get();
    }
  }
  return nullptr;
}

// Null when there is no such button; the walking code uses that to test whether a number is a
// level on this map.
FW51::TButton* TChooseRestaurant::FindLevelButton(int n) {
  return FW51::window_cast<FW51::TButton>(FindChild(str::Format(kLevelButton, n), -1));
}

// Both ends are included. A last below first, such as 20 and 19 for a restaurant with nothing
// unlocked, hides all the buttons.
void TChooseRestaurant::ShowLevelButtons(int first, int last) {
  for (int n = 0; n < kLevelButtons; ++n) {
    if (FW51::TButton* button = FindLevelButton(n)) EnableWindow(button, first <= n && n <= last);
  }
}

void TChooseRestaurant::PlayPickSound() {
  if (pickSound) pickSound->Play(false, 0.0f);
}

bool TChooseRestaurant::OnMouseDown(const FW51::TPoint& point) {
  // In a story game a press picks nothing; the release alone decides.
  if (!IsEndless()) return false;
  // Kept for OnMouseUp, which compares it with the area under the release.
  clicked = FindRestaurantAt(point);
  // A press beside the restaurants goes on to what lies beneath the map's holder: Back.
  if (!clicked) return false;
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kClick2);
  return true;
}

bool TChooseRestaurant::OnMouseUp(const FW51::TPoint& point) {
  if (nelo) nelo->CheckTap(point);
  TGameSession* session = TGameSession::GetInstance();
  if (IsEndless()) {
    // Sliding off to another area, or to none, gives up the pick.
    if (!clicked || FindRestaurantAt(point) != clicked) return false;
    PlayPickSound();
    FW51::TWindowManager* manager = Manager();
    if (manager) {
      auto* popup = new FW51::TModalWindow();
      // Pushed before its script runs, so the script fills a window that is already on the stack.
      manager->PushModal(popup);
      manager->SetTopModalOnly(false);
      popup->SetName(kDifficultyScript);
      manager->RunScriptInWindow(popup, kDifficultyScript);
    }
    // The picked area stays in clicked afterwards, so GetClickedRestaurantName can still answer
    // while the popup is open.
    if (session) session->SetCurrentRestaurant(clicked->name);
    return true;
  }
  clicked = FindRestaurantAt(point);
  if (!clicked) return false;
  PlayPickSound();
  const str& name = clicked->name;
  if (name == str(kRateTheApp)) {
    // Just a flag: the popup is opened by the next Animate, outside the handling of the touch.
    rateAppPopup = true;
  } else if (!clicked->unlocked) {
    // A locked restaurant only says so: what Play starts stays as it was.
    unlockPopup = true;
  } else if (session && !(session->GetCurrentRestaurant() == name)) {
    // Reached for a restaurant other than the current one; a tap on the current one plays the
    // sound and leaves its level as it was.
    ShowRestaurant(name);
  }
  return false;
}

// Gives the highest open level, counted from 0: 4 open levels give 3, 12 give 9, and none gives 0.
int TChooseRestaurant::NextLevel(const str& restaurant) {
  const TGameSession* session = TGameSession::GetInstance();
  const int open = session ? session->GetNumUnlockedLevels(restaurant) : 0;
  return std::clamp(open - 1, 0, kLevelsPerRestaurant - 1);
}

void TChooseRestaurant::ShowRestaurant(const str& name) {
  TGameSession* session = TGameSession::GetInstance();
  if (!session) return;
  const int level = NextLevel(name);
  session->SetCurrentRestaurant(name);
  session->SetCurrentLevel(level);
  mapIndex = GetRestaurantIndex(name);
  const int first = mapIndex * kLevelsPerRestaurant;
  // For row 2 with 4 open levels this shows the buttons 20 to 23 and hides the others.
  ShowLevelButtons(first, first + session->GetNumUnlockedLevels(name) - 1);
  MoveNeloToLevel(name, level);
}

bool TChooseRestaurant::OnMouseMove(const FW51::TPoint& point) {
  if (nelo) nelo->CheckTap(point);
  if (IsEndless()) TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kArrow);
  return false;
}

bool TChooseRestaurant::Animate() {
  FW51::TWindow* parent = GetParent();
  if (auto* text =
          FW51::window_cast<FW51::TText>(parent ? parent->FindChild(kInstructions, -1) : nullptr)) {
    if (FW51::TStringTable* strings = FW51::TPlatform::GetStrings()) {
      text->SetLabel(strings->GetString(kInstructionsLabel, "", "", "", "", ""));
    }
  }
  if (unlockPopup) {
    // Cleared before the script runs, so one tap opens one popup however often Animate runs.
    unlockPopup = false;
    RunLua(kUnlockPopupLua);
    InvalidateScreens();
  }
  if (rateAppPopup) {
    rateAppPopup = false;
    RunLua(kRateAppLua);
    InvalidateScreens();
  }
  return true;
}

void TChooseRestaurant::SetupGame() {
  const TGameSession* session = TGameSession::GetInstance();
  const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog();
  // The comic is asked for at the very start of the story, the first restaurant's level 0;
  // otherwise showComic keeps its value.
  if (session && catalog && session->GetCurrentRestaurant() == catalog->GetFirstName() &&
      session->GetCurrentLevel() == 0) {
    showComic = true;
  }
}

void TChooseRestaurant::ReleaseMapAssets() {
  // The clicked area goes with the list: nothing is picked until the next tap.
  clicked = nullptr;
  // From here on FindRestaurantAt and GetNeloSpot find nothing, so the map can no longer be tapped
  // and the heroine gets no new spot.
  areas.clear();
}

std::optional<FW51::TPoint> TChooseRestaurant::GetNeloSpot(int n) const {
  if (n < 0) return std::nullopt;
  // Undoes the numbering of the buttons: 23 gives row 2 and level 3.
  const int row = n / kLevelsPerRestaurant;
  const int level = n % kLevelsPerRestaurant;
  int index = 0;
  for (const auto& area : areas) {
    if (area->name == str(kRateTheApp)) continue;
    // The rating sign is skipped before the count, as in GetRestaurantIndex, so both agree on a
    // restaurant's row.
    if (index++ != row) continue;
    const int width = static_cast<int>(area->size.x);
    // The middle of the level's tenth of the front: at width 200, level 0 lies 10 pixels in, level
    // 3 at 200 * 7 / 20 = 70 and level 9 at 190. Multiplying before dividing keeps the
    // whole-number result from being cut short early.
    const int x = static_cast<int>(area->location.x) +
                  width * (2 * level + 1) / (2 * kLevelsPerRestaurant);
    const int y = static_cast<int>(area->location.y + area->size.y) + kFrontDy;
    return FW51::TPoint(x, y);
  }
  return std::nullopt;
}

void TChooseRestaurant::PlaceNelo(const FW51::TPoint& spot) {
  if (nelo) {
    // For a spot at y 445 she is placed at 440. When that spot is also her target, she still has
    // those 5 pixels to go.
    nelo->SetPosition(
        FW51::TVec2(static_cast<float>(spot.x), static_cast<float>(spot.y + kSettleDy)));
  }
}

void TChooseRestaurant::MoveNeloToLevel(const str& restaurant, int level) {
  // Level 3 of row 2 gives 3 + 10 * 2 = 23.
  const int n = level + kLevelsPerRestaurant * GetRestaurantIndex(restaurant);
  FW51::TButton* button = FindLevelButton(n);
  // Without a button for the level nothing changes: the score, her target and her position stay.
  if (!button) return;
  button->SetToggleState(true);
  // The best score follows the plate the heroine goes to.
  ShowBestScore(restaurant, level);
  const std::optional<FW51::TPoint> spot = GetNeloSpot(n);
  if (!spot) return;
  if (nelo) nelo->SetTarget(spot->x, spot->y, kWalkSpeed);
  TGameSession* session = TGameSession::GetInstance();
  if (session && session->GetAnimateNeloOnMap()) {
    // Used up here, so one request gives one walk; without a new request the next call places her
    // at her spot at once.
    session->SetAnimateNeloOnMap(false);
    // She walks from the level before, which may be the last of the restaurant before.
    if (FindLevelButton(n - 1)) {
      if (const std::optional<FW51::TPoint> from = GetNeloSpot(n - 1)) PlaceNelo(*from);
    }
  } else {
    PlaceNelo(*spot);
  }
}

void TChooseRestaurant::MoveNeloToGameEndPosition() {
  if (nelo) nelo->SetTarget(kGameEndX, kGameEndY, kGameEndSpeed);
  TGameSession* session = TGameSession::GetInstance();
  // With a walk requested she starts from the spot of button 19; otherwise she is put at the door
  // at once, without the 5 pixels of settling.
  if (session && session->GetAnimateNeloOnMap()) {
    session->SetAnimateNeloOnMap(false);
    if (FindLevelButton(kGameEndButton)) {
      if (const std::optional<FW51::TPoint> from = GetNeloSpot(kGameEndButton)) PlaceNelo(*from);
    }
  } else if (nelo) {
    nelo->SetPosition(FW51::TVec2(static_cast<float>(kGameEndX), static_cast<float>(kGameEndY)));
  }
  if (session) {
    // The diner's tenth level becomes the current one whether she walks or not.
    session->SetCurrentRestaurant(kDiner);
    session->SetCurrentLevel(kGameEndLevel);
  }
}

void TChooseRestaurant::DoBackflip() {
  if (nelo) nelo->DoBackflip();
}

// Gives an empty name while nothing is picked, as after a story tap beside the areas or after
// ReleaseMapAssets.
str TChooseRestaurant::GetClickedRestaurantName() { return clicked ? clicked->name : str(); }
