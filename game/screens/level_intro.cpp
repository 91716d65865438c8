/*
 * Fills the board shown before a level and plays it out when the player starts. FillLevelInfo
 * reads the session, sets the texts and picks between two layouts, main or side, through a table
 * of pictures. The first accepted press in OnMessage starts a TWindowSlide, whose last run pops
 * the modal window around the board. The intro's destructor then writes the start record to the
 * game state. FillLevelInfo needs the scripted child windows to exist already, since it finds them
 * by name.
 */
#include "game/screens/level_intro.h"

#include <iterator>

#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "windows/game_state.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

using FW51::str;

namespace {

// A row is found by restaurant and level together, the first match winning, so a pair should
// appear once. Levels count from 0. A last value of 1 sends both the picture and the introduction
// text to the side layout, 0 to the main one.
constexpr TLevelIntroPicture kLevelPictures[] = {
    {"diner", 0, "level1customer", 1},      {"diner", 1, "level2burger", 1},
    {"diner", 2, "level3soup", 0},          {"diner", 3, "level4drink", 0},
    {"diner", 4, "level5businesswoman", 1}, {"diner", 5, "level6podium", 1},
    {"diner", 6, "level7seniormale", 1},    {"diner", 7, "level8salad", 0},
    {"diner", 8, "level9list", 0},          {"diner", 9, "level10list", 0},
};

// The outlined texts' colour values.
constexpr int kOutline[] = {0, 0, 0, 3};
// Where each chalk picture goes from the intro's centre.
constexpr int kSideOffsetX = 204;
constexpr int kSideOffsetY = 30;
constexpr int kOffsetX = 48;
constexpr int kOffsetY = 110;

constexpr const char kRestaurantName[] = "restaurant_name";
constexpr const char kLevel[] = "level";
constexpr const char kGoal[] = "goal";
constexpr const char kExpert[] = "expert";
constexpr const char kExpertLabel[] = "expertlabel";
constexpr const char kChalkPicture[] = "chalkpic";
constexpr const char kSidePicture[] = "chalkpicside";
constexpr const char kIntroText[] = "careerintro";
constexpr const char kSideIntroText[] = "careerintroside";
constexpr const char kTutorialNote[] = "tutoriallevel";

constexpr const char kStartLevel[] = "Start_Level";
constexpr const char kBeginStatus[] = "begin-status";
constexpr const char kAddValue[] = "add-value";
constexpr const char kEndStatus[] = "end-status";

void SetOutlined(const char* name, const str& text) {
  SetOutlinedText(name, text, kOutline[0], kOutline[1], kOutline[2], kOutline[3]);
}

void SetOutlined(const char* name, int number) {
  SetOutlinedNumber(name, number, kOutline[0], kOutline[1], kOutline[2], kOutline[3]);
}

// Moves the window by dy, its left edge kept.
void MoveVertically(FW51::TWindow* window, int dy) {
  const FW51::TRect rect = window->GetRect();
  window->SetPosition(rect.left, rect.top + dy);
}

}  // namespace

// The slide

TWindowSlide::TWindowSlide(FW51::TWindow* window, int direction, const str& childName)
    : window(window), direction(direction), childName(childName) {
  // Start and end are measured in screen coordinates. The top that puts the bottom edge at screen
  // y 1 is minus the height plus 1, wherever the window stands: 50 to 150 gives -99, 0 to 768
  // gives -767.
  const FW51::TRect global = window->GetGlobalRect();
  const int above = global.top - global.bottom + 1;
  if (direction >= 1) {
    // The resting place must be noted before the move above the screen, as the window itself is
    // the sole record of it.
    endY = global.top;
    MoveVertically(window, above - global.top);
  } else {
    endY = above;
  }
  Schedule(kStepMs, FW51::TAnimTask::kAfterRun);
  if (!childName.IsEmpty()) EnableChildWindow(window, childName, 0);
}

bool TWindowSlide::Run() {
  const FW51::TRect global = window->GetGlobalRect();
  int y = global.top + direction * kStepPixels;
  // The comparison is strict, so a step landing exactly on endY counts as unfinished and one more
  // run ends the slide. From 0 to -767, run 38 reaches -760; run 39 would reach -780, is clamped
  // to -767 and finishes.
  const bool finished = direction >= 1 ? y > endY : y < endY;
  if (finished) y = endY;
  // The window's own coordinates are its parent's: it moves by the change of its screen top.
  MoveVertically(window, y - global.top);
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
  if (!finished) return true;
  if (direction <= -1) {
    // The sliding window may itself be the modal one; otherwise the modal window that holds it is
    // closed.
    FW51::TModalWindow* modal = FW51::window_cast<FW51::TModalWindow>(window);
    if (!modal) modal = window->GetModalParent();
    // Closed by its id: another modal window may share its name.
    FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
    if (modal && manager) manager->DoPopModal(modal->GetIdString());
  } else if (!childName.IsEmpty()) {
    EnableChildWindow(window, childName, 1);
  }
  return false;
}

// The intro

TLevelIntro::~TLevelIntro() {
  // The slide task keeps a bare pointer to the board, so it is let go before the rest of the
  // intro.
  slide.Release();
  const TGameSession* session = TGameSession::GetInstance();
  FW51::TGameState* state = FW51::TGameState::GetInstance();
  if (!state) return;
  state->SetState(kBeginStatus, kStartLevel);
  // Both values are sent under the same key, so their order alone tells the level tag from the
  // time stamp. Without a session the tag is 0.
  state->SetStateInt(kAddValue, session ? session->GetCurrentLevelTag() : 0);
  state->SetState(kAddValue, GetCurrentTimeStamp());
  state->SetState(kEndStatus, kStartLevel);
}

bool TLevelIntro::GetDesignRect(FW51::TRect* rect) {
  return WriteDesignRect(rect, kScreenDesignRect);
}

const TLevelIntroPicture* TLevelIntro::FindPicture(const str& restaurant, int level) {
  for (const TLevelIntroPicture& row : kLevelPictures) {
    if (restaurant == str(row.restaurant) && level == row.level) return &row;
  }
  return nullptr;
}

void TLevelIntro::FillLevelInfo(bool tutorialOn, const str& introText, int goal, int expert) {
  const TGameSession* session = TGameSession::GetInstance();
  // An extra level is named by its own name and mark; it is none of the story's days, whose
  // pictures are not its.
  const bool extraLevel = session && session->GetLevelMode() != 0;
  SetOutlined(kRestaurantName, session ? session->GetPlayedLevelTitle() : str());
  if (extraLevel) {
    SetOutlined(kLevel, session->GetPlayedLevelNumber());
  } else {
    // The session counts levels from 0 and the board from 1: level 2 shows as 3. Without a session
    // it shows 1.
    SetOutlined(kLevel, session ? session->GetCurrentLevel() + 1 : 1);
  }
  SetOutlined(kGoal, goal);
  SetOutlined(kExpert, expert);
  // An endless shift has no expert score: its line goes.
  const int hasExpert = expert > 0 ? 1 : 0;
  EnableNamedWindow(kExpert, hasExpert);
  EnableNamedWindow(kExpertLabel, hasExpert);

  const TLevelIntroPicture* row =
      session && !extraLevel
          ? FindPicture(session->GetCurrentRestaurant(), session->GetCurrentLevel())
          : nullptr;
  // Both pictures are hidden first, so a level without a row shows neither, even if an earlier
  // call had shown one.
  EnableNamedWindow(kChalkPicture, 0);
  EnableNamedWindow(kSidePicture, 0);
  const bool side = row && row->side != 0;
  if (row) {
    const char* name = side ? kSidePicture : kChalkPicture;
    if (auto* image = FW51::window_cast<FW51::TImage>(FindChild(name, -1))) {
      // The texture is set before the image is measured, because the image takes its size from it.
      image->SetTexture(FW51::TTexture::Get(str(kPictureFolder) + row->picture), 1.0f);
      const unsigned halfWidth = static_cast<unsigned>(GetWidth()) / 2;
      const unsigned halfHeight = static_cast<unsigned>(GetHeight()) / 2;
      const unsigned pictureHalfWidth = static_cast<unsigned>(image->GetWidth()) / 2;
      const unsigned pictureHalfHeight = static_cast<unsigned>(image->GetHeight()) / 2;
      // Centres the picture, then shifts it: a 100 wide picture in a 1024 wide window has its left
      // edge at 512 - 50 + 48 = 510 in the main layout. The cast to int turns the wrapped unsigned
      // difference of a picture larger than the window back into a negative one.
      image->SetPosition(
          static_cast<int>(halfWidth - pictureHalfWidth) + (side ? kSideOffsetX : kOffsetX),
          static_cast<int>(halfHeight - pictureHalfHeight) + (side ? kSideOffsetY : kOffsetY));
    }
    EnableNamedWindow(name, 1);
  }
  EnableNamedWindow(kIntroText, side ? 0 : 1);
  EnableNamedWindow(kSideIntroText, side ? 1 : 0);
  SetNamedWindowText(side ? kSideIntroText : kIntroText, introText);
  // The note is hidden here but never shown, so with the tutorial on it stays as the script made
  // it.
  if (!tutorialOn) EnableChildWindow(this, kTutorialNote, 0);
}

bool TLevelIntro::OnMessage(FW51::TMessage* message) {
  FW51::TMessage* inner = message ? FW51::GetInnerMessage(message) : nullptr;
  if (letsPlayPressed || !inner || inner->type != FW51::TMessage::kButtonPress ||
      !(inner->name == str(kLetsPlay))) {
    return false;
  }
  // Set before the board is looked up, so even without a board the first press is consumed and
  // later ones are passed on.
  letsPlayPressed = true;
  FW51::TWindow* board = FindChild(kBoard, -1);
  if (!board) return true;
  // The slide's constructor hides the button at once, and an upward slide does not show it again.
  slide.Start(new TWindowSlide(board, -1, kLetsPlay), GetTopModalWindow(), kClassName);
  return true;
}

// The doodle

void TLevelIntroDoodle::Draw() {
  if (!texture) return;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  texture->DrawAt(static_cast<float>(texture->GetWidth() / 2),
                  static_cast<float>(texture->GetHeight() / 2), 1.0f, 1.0f, 0.0f, 0);
}
