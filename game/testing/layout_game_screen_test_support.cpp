/*
 * Measures the running game screen against layout rules and records each breach in the caller's
 * TLayoutCheck as a message with a rectangle. The checks read live objects (floor, tutorial,
 * cooking window, banners), rebuild in screen pixels where their pictures and texts land, and
 * compare those rectangles for containment or overlap. Other functions bring the game into the
 * state to be measured: the stops open a screen, WalkTutorialTo and ShowBoardWith move the
 * tutorial, and FillScoreboards and WidestStats supply extreme values. These act on the shared
 * session, profiles, string table and Lua globals, so what they set outlasts the call. The state
 * has to be set up before the matching check runs, since the checks mostly measure what is there.
 */
#include "game/testing/layout_game_screen_test_support.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/app/game_main.h"
#include "game/screens/game_loader.h"
#include "game/screens/main_menu.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/instruction_panel.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/app_test_support.h"
#include "script/lua_table.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace layout_check {

using app_test::kWidestName;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::GameWindow;
using screen_run::Lua;
using screen_run::MenuSettled;
using screen_run::Top;
using screen_run::Windows;

namespace {

// The restaurant's waiting line from its setup: the front place and the step to the next.
std::pair<FW51::TPoint, FW51::TPoint> LinePlaces(const char* restaurant) {
  // Reads the setup from the built assets, so the places come from the same data the bundle
  // carries and not from numbers repeated here.
  TiXmlDocument document(
      (app_test::BuiltAssets() / "restaurants" / restaurant / "setup.xml").string().c_str());
  // A file that does not load leaves queue null; the loop below is then skipped and both points
  // stay (0, 0).
  const TiXmlElement* queue =
      document.LoadFile() ? document.RootElement()->FirstChildElement("queue") : nullptr;
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"x", "y", "xspacing", "yspacing"};
  // TinyXML leaves the target untouched when an attribute is missing, so the zeros above act as
  // defaults: a queue without yspacing gives a level line.
  for (int i = 0; queue && i < 4; ++i) queue->QueryIntAttribute(names[i], &values[i]);
  return {FW51::TPoint(values[0], values[1]), FW51::TPoint(values[2], values[3])};
}

}  // namespace

FW51::TPoint PictureSize(const char* name) {
  const std::shared_ptr<FW51::TTexture> picture = FW51::TTexture::Get(name);
  return picture ? FW51::TPoint(static_cast<int>(picture->GetWidth()),
                                static_cast<int>(picture->GetHeight()))
                 : FW51::TPoint(0, 0);
}

// Right and bottom are built from left and top plus the full size, so an odd size loses no pixel
// to the halving: width 5 at x 10 spans 8 to 13.
TRect Centred(const FW51::TPoint& at, const FW51::TPoint& size) {
  return TRect(at.x - size.x / 2, at.y - size.y / 2, at.x - size.x / 2 + size.x,
               at.y - size.y / 2 + size.y);
}

// The point is the middle of the rightmost heart, and the row grows to the left. With hearts 20
// wide, five of them and the point at x 300, the row spans 210 to 310.
TRect HeartsRect(const FW51::TPoint& at, bool vertical) {
  // If the heart picture is missing its size is 0 x 0, and the rectangle shrinks to the bare
  // point.
  const FW51::TPoint heart = PictureSize(TParty::kHeartArt);
  // One heart picture stands for two units of kMaxHearts, hence the half.
  const int count = TParty::kMaxHearts / 2;
  TRect hearts(at.x - (count - 1) * heart.x - heart.x / 2, at.y - heart.y / 2,
               at.x + heart.x - heart.x / 2, at.y + heart.y - heart.y / 2);
  // The vertical form keeps the full width of the row and only adds height, so it encloses both
  // the column and the empty hearts across.
  if (vertical) hearts.bottom += (count - 1) * heart.y;
  return hearts;
}

// Works in two parts: first the text against the card, then the sign against the waiting line. A
// missing picture, card or party is recorded as a fault and ends the check there, because the
// later steps need it.
void CheckClosedSign(const char* restaurant, TGame& game, TLayoutCheck& check) {
  TGameFloor& floor = *game.GetFloor();
  const std::shared_ptr<FW51::TTexture>& art = floor.GetClosedSignArt();
  FW51::TTextGraphic* text = floor.GetClosedSignText();
  if (!art || !text) {
    check.faults.push_back({check.screen + ": no closed sign", TRect()});
    return;
  }
  const FW51::TVec2 at = floor.GetLevelState().closedSignPoint;
  const int w = static_cast<int>(art->GetWidth());
  const int h = static_cast<int>(art->GetHeight());
  // The same centring as Centred: the half is taken off first and the full size added back.
  const TRect picture(static_cast<int>(at.x) - w / 2, static_cast<int>(at.y) - h / 2,
                      static_cast<int>(at.x) - w / 2 + w, static_cast<int>(at.y) - h / 2 + h);
  // FindFramed gives the picture's measured areas, drawn and inside, both relative to the
  // picture's top left corner; they need the Offset below to become screen places.
  const TFramedPicture* framed = FindFramed(art);
  if (!framed) {
    check.faults.push_back({check.screen + ": the closed sign's picture has no card", picture});
    return;
  }
  // An empty drawn area falls back to the whole picture. Otherwise only the drawn part counts as
  // the sign, so a transparent margin may reach over the line without a fault.
  const TRect sign = framed->drawn.right > framed->drawn.left
                         ? Offset(framed->drawn, picture.left, picture.top)
                         : picture;
  // Where the game puts the text: its bounds centred on the point, 2 left and 15 down.
  const TRect bounds = text->GetTextBounds(1.0f);
  // With the point at (400, 300) and bounds 100 x 20, the origin is (400 - 50 - 2, 300 - 10 + 15)
  // = (348, 305). These offsets must follow the game's own drawing, or the check measures a place
  // where the text never stands.
  const FW51::TPoint origin(
      static_cast<int>(at.x - static_cast<float>(bounds.right - bounds.left) / 2.0f - 2.0f),
      static_cast<int>(at.y - static_cast<float>(bounds.bottom - bounds.top) / 2.0f + 15.0f));
  check.CheckGraphic(*text, origin, "closed sign");
  const TRect card = Offset(framed->inside, picture.left, picture.top);
  // The bounds keep their own left and top, so the ink may begin a little away from the origin.
  const TRect ink = Offset(bounds, origin.x, origin.y);
  if (!Inside(ink, card)) {
    check.faults.push_back({check.screen + ": the closed sign's text \"" + Plain(*text) + "\" at " +
                                RectText(ink) + " runs off its card " + RectText(card),
                            ink});
  }
  // The sign is judged against a real party, so the floor must have been played on until someone
  // waits; an empty line is a fault here, while CheckBench just returns.
  const TWaitingLine& line = floor.GetWaitingLine();
  if (line.empty()) {
    check.faults.push_back({check.screen + ": nobody waits in line", TRect()});
    return;
  }
  const TParty& front = *line.front();
  // Always the horizontal row, taken from the party's own hearts point and kept apart from the
  // guests' rectangle, so the gap between the two does not count as covered.
  const TRect hearts = HeartsRect(front.GetHeartsPoint(), false);
  // The front party as it stands, widened to as many guests as a party brings at most, and
  // its hearts.
  TRect guests = front.GetBounds();
  // A front party of two is widened by 30 * 4 = 120 pixels to the right. The max keeps a party
  // above the limit from being narrowed.
  guests.right += kLineSpacing * std::max(0, kLargestParty - front.GetMemberCount());
  const auto [first, step] = LinePlaces(restaurant);
  const FW51::TPoint home = front.GetPosition();
  // The parts are measured where the front party stands now, so each is moved by the place minus
  // home. With the first place at (100, 400), a step of (40, 0) and the party at home there, k = 2
  // shifts it 80 to the right. Guests and hearts are tested separately, so one place can give two
  // faults.
  for (int k = 0; k < 6; ++k) {
    for (const TRect& part : {guests, hearts}) {
      const TRect place =
          Offset(part, first.x + k * step.x - home.x, first.y + k * step.y - home.y);
      if (!Overlap(place, sign)) continue;
      check.faults.push_back({check.screen + ": the closed sign at " + RectText(sign) +
                                  " covers the waiting line's place " + std::to_string(k + 1) +
                                  " " + RectText(place),
                              sign});
    }
  }
}

// The bench is checked against the screen even when nobody waits; only the comparison with the
// line needs a front party.
void CheckBench(const char* restaurant, TGame& game, TLayoutCheck& check) {
  const TRect bench = game.GetFloor()->GetBench().GetBounds();
  if (!Inside(bench, TRect(0, 0, kScreenW, kScreenH))) {
    check.faults.push_back(
        {check.screen + ": the waiting bench at " + RectText(bench) + " runs off the screen",
         bench});
  }
  const TWaitingLine& line = game.GetFloor()->GetWaitingLine();
  if (line.empty()) return;
  const TParty& front = *line.front();
  const auto [first, step] = LinePlaces(restaurant);
  const FW51::TPoint home = front.GetPosition();
  // Four places are compared, with the party as wide as it is and without its hearts, which is a
  // milder test than the closed sign's.
  for (int k = 0; k < 4; ++k) {
    const TRect place =
        Offset(front.GetBounds(), first.x + k * step.x - home.x, first.y + k * step.y - home.y);
    if (!Overlap(place, bench)) continue;
    check.faults.push_back({check.screen + ": the waiting bench at " + RectText(bench) +
                                " covers the waiting line's place " + std::to_string(k + 1),
                            bench});
  }
}

// Takes the box, its arrows, the OK button and the text in turn. The faults are independent once
// the row is known to show, so one call can report several. The live tutorial must already stand
// at the row; nothing here moves it.
void CheckTutorialRow(int row, const TTutorial* live, TLayoutCheck& check,
                      const std::string& state) {
  const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
  // The name opens each message, as in: tutorial row 3 ("label") with the cooking window open.
  // Names searches for such text, so a change of wording can break callers that look for it.
  const std::string name = "tutorial row " + std::to_string(row) + " (\"" + step.textKey + "\")" +
                           (state.empty() ? "" : " " + state);
  // Stops here because the box, arrows and text read below belong to the step being shown; on
  // another step they would be blamed on the wrong row.
  if (!live || !live->IsEnabled() || live->GetStepIndex() != row) {
    check.faults.push_back(
        {check.screen + ": " + name + ": the tutorial does not show it", TRect()});
    return;
  }
  const std::shared_ptr<FW51::TTexture> box = FW51::TTexture::Get(TTutorial::kBoxTexture);
  const std::shared_ptr<FW51::TTexture> arrow = FW51::TTexture::Get(TTutorial::kArrowTexture);
  if (!box || !arrow) {
    check.faults.push_back({check.screen + ": no tutorial box or arrow picture", TRect()});
    return;
  }
  const TRect rect = live->GetBoxRect();
  if (!Inside(rect, TRect(0, 0, kScreenW, kScreenH))) {
    check.faults.push_back(
        {check.screen + ": " + name + ": its box " + RectText(rect) + " runs off the screen",
         rect});
  }
  TGame* game = GameWindow();
  // The cooking window is sought from the game's parent, not from the game itself. Without a game,
  // or with the window shut, this comparison is left out.
  const auto* cooking = game ? FindKind<TCookingGestureWindow>(game->GetParent()) : nullptr;
  if (cooking && cooking->IsOpen() && Overlap(rect, cooking->GetGlobalRect())) {
    check.faults.push_back({check.screen + ": " + name + ": its box " + RectText(rect) +
                                " covers the open cooking window " +
                                RectText(cooking->GetGlobalRect()),
                            rect});
  }
  // Half the height leads from the arrow's middle to its tip, since the picture turns about its
  // middle.
  const float reach = static_cast<float>(arrow->GetHeight()) / 2.0f;
  for (const TTutorial::TTutorialArrow& each : live->GetShownArrows()) {
    // A negative x marks an arrow that is not to be measured.
    if (each.x < 0) continue;
    // The tip, half the arrow's height from its middle along its direction, and what lies
    // just beyond it.
    const float dx = -std::sin(each.angle);
    // At angle 0 the direction is (0, 1), straight down the screen; a quarter turn gives (-1, 0),
    // to the left.
    const float dy = std::cos(each.angle);
    // Samples from the tip to 40 pixels beyond it in steps of 4. An arrow 60 high at (200, 100)
    // with angle 0 is tested at y 130, 134 and so on to 170. The break keeps it to one fault per
    // arrow.
    for (float d = reach; d <= reach + 40.0f; d += 4.0f) {
      const FW51::TPoint target(static_cast<int>(each.x + dx * d),
                                static_cast<int>(each.y + dy * d));
      if (rect.Contains(target)) {
        check.faults.push_back({check.screen + ": " + name + ": its box " + RectText(rect) +
                                    " covers what its arrow at (" +
                                    std::to_string(static_cast<int>(each.x)) + ", " +
                                    std::to_string(static_cast<int>(each.y)) + ") points at",
                                rect});
        break;
      }
    }
  }
  // A step that waits for OK shows the overlay's button, where the game screen has it: on the
  // box's board.
  const TFramedPicture* framed = FindFramed(box);
  // Without measured areas for the box picture, both this test and the one of the text against the
  // border are skipped, with no fault recorded.
  if (step.event == eTutorialOkPressed && framed) {
    FW51::TWindow* ok = game ? Child(game->GetParent(), TTutorial::kOkButton) : nullptr;
    // The drawn board can be smaller than the box rectangle, so the button is held to the visible
    // edge.
    const TRect drawn = Offset(framed->drawn, rect.left, rect.top);
    if (!ok || !TLayoutCheck::Shown(*ok)) {
      check.faults.push_back({check.screen + ": " + name + ": its button \"" +
                                  TTutorial::kOkButton + "\" does not show",
                              rect});
    } else if (const TRect button = ok->GetGlobalRect(); !Inside(button, drawn)) {
      check.faults.push_back({check.screen + ": " + name + ": its button \"" +
                                  TTutorial::kOkButton + "\" at " + RectText(button) +
                                  " crosses the box's edge " + RectText(drawn),
                              button});
    }
  }
  // CheckGraphic applies the shared text rules at this origin; the border test after it needs the
  // ink, the text's bounds moved to the same origin.
  if (const FW51::TTextGraphic* graphic = live->GetTextGraphic()) {
    const FW51::TTextGraphic& text = *graphic;
    const FW51::TPoint origin(live->GetTextRect().left, live->GetTextRect().top);
    check.CheckGraphic(text, origin, name);
    if (framed) {
      const TRect ink = Offset(text.GetTextBounds(1.0f), origin.x, origin.y);
      const TRect inside = Offset(framed->inside, rect.left, rect.top);
      if (!Inside(ink, inside)) {
        check.faults.push_back({check.screen + ": " + name + ": its text \"" + Plain(text) +
                                    "\" at " + RectText(ink) + " crosses the board's border " +
                                    RectText(inside),
                                ink});
      }
    }
  }
}

// The shut case has to come first: opening the window makes the overlay move its box, and the
// second call reads the new place from the same live tutorial.
void CheckTutorialRowBothWays(int row, const TTutorial* live, TLayoutCheck& check) {
  CheckTutorialRow(row, live, check);
  TGame* game = GameWindow();
  auto* cooking = game ? FindKind<TCookingGestureWindow>(game->GetParent()) : nullptr;
  if (!cooking) {
    check.faults.push_back({check.screen + ": no cooking window", TRect()});
    return;
  }
  cooking->Open();
  CheckTutorialRow(row, live, check, "with the cooking window open");
  // Closing restores the shut state that the next row's first check counts on.
  cooking->Close();
}

// Without such a marker the result is the number of steps, which no valid row exceeds, so
// WalkTutorialTo then never takes its reset branch.
int SecondTutorialRow() {
  for (int row = 0; row < TTutorial::GetStepCount(); ++row) {
    const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
    if (step.event == eTutorialLevelMarker && step.key == 2) return row;
  }
  return TTutorial::GetStepCount();
}

// Walks forward only. A tutorial already past the row stays where it is, so a caller going back
// must reset it first, as ShowBoardWith does.
void WalkTutorialTo(TTutorial& tutorial, int row) {
  const int second = SecondTutorialRow();
  // Needed only when the target lies beyond the marker and the tutorial is still before it; once
  // there, a second reset would throw away the progress.
  if (row > second && tutorial.GetStepIndex() < second) {
    // Levels count from 0 here, so 1 is the second level. It is current just for the reset, then
    // the session is set to level 0, whatever it held before.
    Session()->SetCurrentLevel(1);
    tutorial.ResetForLevel();
    Session()->SetCurrentLevel(0);
  }
  // The guard ends the walk after 100 events if a step does not advance on its own event. Callers
  // must compare the step index afterwards, because a walk cut short is not reported.
  for (int guard = 0; guard < 100 && tutorial.IsEnabled() && tutorial.GetStepIndex() < row;
       ++guard) {
    const TTutorial::TTutorialStep& step = TTutorial::GetStep(tutorial.GetStepIndex());
    // A step with a negative key is sent 0 in its place; other keys go through unchanged, so the
    // event matches what the step names.
    tutorial.OnEvent(step.event, step.key < 0 ? 0 : step.key);
  }
}

TLevelIntro* Intro(TWindow* top) { return FindKind<TLevelIntro>(top); }

// Does nothing when no intro is up, so it can be called again without harm to the run of play.
void PressLetsPlay(TWindow* top) {
  if (TLevelIntro* intro = Intro(top)) {
    // The pause is lifted before the press is delivered straight to the intro, without going
    // through the mouse or the window manager.
    Lua("PauseGame(false)");
    FW51::TMessage press(FW51::TMessage::kButtonPress, TLevelIntro::kLetsPlay, nullptr);
    intro->OnMessage(&press);
  }
}

// The phase alone is not enough: the floor may already be playing while the intro still lies on
// top.
bool Playing() {
  TGame* game = GameWindow();
  return game && game->GetFloor() && game->GetFloor()->GetLevelPhase() == ePhasePlaying &&
         !Intro(Top());
}

// Returns without a fault when there is no game window, so the caller has to make sure the screen
// is up; the floor must exist as well.
void CheckGameScreen(TLayoutCheck& check) {
  TGame* game = GameWindow();
  if (!game) return;
  // Starts at the parent, so the windows beside the game, such as the scoreboards, are walked too.
  check.CheckTree(game->GetParent());
  // The door's "Open" lies clear of the podium, which stands by the door on its days.
  const FW51::TWindow* open = game->FindChild(TGame::kOpenClosed, -1);
  const TRect podium = game->GetFloor()->GetPodium().GetBounds();
  if (open && Overlap(open->GetGlobalRect(), podium)) {
    check.faults.push_back(
        {check.screen + ": the door's \"Open\" lies under the podium", open->GetGlobalRect()});
  }
  // Each banner where it starts (centred on its area, as the banner layer draws it): its text in
  // its area over the kitchen's back wall, clear of the scoreboard, the money jar and the pause
  // button.
  const TRect& area = TGamePostUILayer::kLandscapeBannerArea;
  const FW51::TPoint centre((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  // Banners are measured directly from their texts, without being started, so no time has to pass;
  // a slot without a text is skipped.
  for (int banner = 0; banner < TGame::kBannerCount; ++banner) {
    const FW51::TTextGraphic* text = game->GetBanner(banner);
    if (!text) continue;
    const TRect bounds = text->GetTextBounds(1.0f);
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    // Centres by the size of the bounds; the ink below adds their own left and top again, as with
    // the closed sign.
    const FW51::TPoint origin(centre.x - w / 2, centre.y - h / 2);
    const std::string name = std::string("banner ") + TGame::kBannerLabels[banner];
    check.CheckGraphic(*text, origin, name);
    const TRect ink = Offset(bounds, origin.x, origin.y);
    if (!Inside(ink, area)) {
      check.faults.push_back({check.screen + ": " + name + " at " + RectText(ink) +
                                  " runs out of its area " + RectText(area),
                              ink});
    }
    // A HUD window that is not found is skipped, so a missing one does not show up as a fault
    // here.
    for (const char* hud : {"scoreboard0", "coinjar", "pause"}) {
      const FW51::TWindow* window = game->GetParent()->FindChild(hud, -1);
      if (window && Overlap(ink, window->GetGlobalRect())) {
        check.faults.push_back(
            {check.screen + ": " + name + " lies over the " + hud, window->GetGlobalRect()});
      }
    }
  }
}

// Lua gathers the texts and C++ measures them: the script finds the slots among the globals, then
// each panel is built from its instructions and placed relative to the cooking window, which need
// not be open.
void CheckCookingTexts(TLayoutCheck& check) {
  TGame* game = GameWindow();
  auto* cooking = game ? FindKind<TCookingGestureWindow>(game->GetParent()) : nullptr;
  if (!cooking) {
    check.faults.push_back({check.screen + ": no cooking window", TRect()});
    return;
  }
  const TRect window = cooking->GetGlobalRect();
  // The dish tables are the globals with cooking steps; each slot with a how-to text.
  Lua(R"(LayoutCookingTexts = {}
    for name, dish in pairs(_G) do
      if type(dish) == "table" and type(dish.steps) == "table" then
        for _, step in ipairs(dish.steps) do
          for _, slot in ipairs(step.slots or {}) do
            local how = type(slot.ingredient) == "table" and slot.ingredient.instructions
            if how and how.text and slot.landscape then
              table.insert(LayoutCookingTexts, { dish = name, instructions = how,
                                                 x = slot.landscape.x, y = slot.landscape.y })
            end
          end
        end
      end
    end)");
  // The list passes from Lua to C++ through a global. The script creates it before looping over
  // _G, because adding a key to a table during pairs is not allowed. The order of pairs is not
  // fixed, so the faults may come in a different order from run to run.
  const std::unique_ptr<FW51::TLuaTable> slots(
      Windows()->GetScript()->GetGlobalTable("LayoutCookingTexts"));
  const int count = slots ? slots->GetCount() : 0;
  // An empty list is a fault in itself; otherwise a changed table layout would let the check pass
  // without having measured anything.
  if (count == 0) check.faults.push_back({check.screen + ": no dish has a how-to text", TRect()});
  // Lua lists count from 1, so the last index is count itself.
  for (int i = 1; i <= count; ++i) {
    const std::unique_ptr<FW51::TLuaTable> slot(slots->GetTableAt(i));
    const std::unique_ptr<FW51::TLuaTable> how(slot ? slot->GetTable("instructions") : nullptr);
    if (!how) continue;
    TInstructionPanel panel;
    panel.Load(*how);
    FW51::TTextGraphic* text = panel.GetText();
    if (!text) continue;
    const FW51::TPoint at = panel.GetTextLayout().GetPoint(eDockRight);
    const int half = TInstructionPanel::kTextBox / 2;
    // The layout's point is the middle of the text box, so half the box is taken off. With the
    // window at 100, the slot at 400, the point at 150 and a box of 200, the text starts at x 550.
    const FW51::TPoint origin(window.left + static_cast<int>(slot->GetNumber("x", 0)) + at.x - half,
                              window.top + static_cast<int>(slot->GetNumber("y", 0)) + at.y - half);
    const std::string name = std::string("gesturewindow ") + slot->GetString("dish", "").c_str();
    check.CheckGraphic(*text, origin, name);
    const TRect ink = Offset(text->GetTextBounds(1.0f), origin.x, origin.y);
    if (!Inside(ink, window)) {
      check.faults.push_back({check.screen + ": window \"" + name + "\": text \"" + Plain(*text) +
                                  "\" at " + RectText(ink) + " runs out of the cooking window " +
                                  RectText(window),
                              ink});
    }
  }
  // Takes the helper list out of the globals again, so that later scripts do not meet it.
  Lua("LayoutCookingTexts = nil");
}

// Goals, scores and the number of players are set first and the refresh comes last, so the boards
// are written once from the complete state.
void FillScoreboards(bool twoPlayers, int goal, int expert, int score0, int score1) {
  TGame* game = GameWindow();
  if (!game || !game->GetFloor()) return;
  TGameFloor& floor = *game->GetFloor();
  floor.GetLevelManager()->SetGoals(goal, expert);
  TScoreManager& scores = *floor.GetScoreManager();
  // The manager holds running totals, while the caller gives the score of this level alone. With a
  // floor of 12000 and a score of 500, the total set is 12500. The second player's score is set
  // even when only one plays.
  scores.SetScore(0, scores.GetState().scoreFloor[0] + score0);
  scores.SetScore(1, scores.GetState().scoreFloor[1] + score1);
  game->SetTwoPlayerStatus(twoPlayers);
  game->RefreshScoreboards(true);
}

TLevelStats WidestStats() {
  TLevelStats stats;
  stats.served = kWidestCount;
  stats.lost = kWidestCount;
  stats.orderPoints = 99999;
  stats.tipPoints = 38888;
  stats.colorMatchPoints = 38888;
  stats.score = kWidestPoints;
  // Works out to 88888 - 99999 - 38888 - 38888 = -88887, so the lines still add up to the score
  // and the penalties also take five digits, with a minus sign. Changing one line changes this one
  // too.
  stats.penaltyPoints = stats.score - stats.orderPoints - stats.tipPoints - stats.colorMatchPoints;
  return stats;
}

// The lambdas capture nothing, so the stop can be kept and run long after this function has
// returned.
TStop MenuStop() {
  TStop menu;
  menu.name = "mainmenu";
  menu.open = [] {
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    // The profile has to exist and be current before the statistics are saved, and the welcome
    // line is written last so that it reads the new name. The name shows only if the new profile
    // is the one at index 0.
    profiles->CreateNewUser(kWidestName);
    profiles->SetCurrentUser(0, true);
    TLevelStats stats;
    stats.score = kWidestPoints;
    stats.served = kWidestCount;
    stats.lost = kWidestCount;
    Session()->SaveLevelStats("diner", 0, stats);
    Lua("SetWelcomeName()");
  };
  // Waits for the menu to settle as well as to exist, so that it is not measured while still
  // moving.
  menu.ready = [](TWindow* top) { return FindKind<TMainMenu>(top) && MenuSettled(top); };
  return menu;
}

TStop DinerGameStop() {
  TStop game;
  game.name = "diner_game";
  game.open = [] {
    // The story level is chosen before the loader's script starts the game.
    Story("diner", 0);
    Lua(TGameLoader::kLaunchLua);
  };
  // Ready needs both the intro on top and a game window beneath it; leaving presses the button, so
  // play follows.
  game.ready = [](TWindow* top) { return Intro(top) && GameWindow(); };
  game.leave = [](TWindow* top) { PressLetsPlay(top); };
  return game;
}

// Returns false if the cache directory, the string table, the load or the walk fails, so a caller
// can tell a board that was not shown from one without faults. The new label text is not put back
// here.
bool ShowBoardWith(TTutorial& tutorial, int row, const std::string& words) {
  const char* dir = std::getenv("KX_CACHE_DIR");
  if (!dir) return false;
  // The file is written by its real path and loaded by its cache: name, so KX_CACHE_DIR has to be
  // the directory that the platform's cache: stands for.
  const std::string path = std::string(dir) + "/layout_board.xml";
  {
    // The inner block closes the stream, which flushes the file before it is loaded. The words go
    // into the XML as they are, so characters such as & and < must arrive already escaped.
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workbook><Table><Row><Cell><Data>"
        << TTutorial::GetStep(row).textKey << "</Data></Cell><Cell><Data>" << words
        << "</Data></Cell></Row></Table></Workbook>\n";
  }
  FW51::TStringTable* strings = FW51::TPlatform::GetInstance()->GetStringTable();
  if (!strings || !strings->Load("cache:layout_board.xml")) return false;
  // The strings are replaced before the reset and the walk, so that the step is entered with the
  // new text in place.
  Session()->SetCurrentLevel(0);
  tutorial.ResetForLevel();
  WalkTutorialTo(tutorial, row);
  return tutorial.GetStepIndex() == row;
}

// Matches a plain part of the message: "tutorial row 1" also finds row 12, while "tutorial row 1
// (" finds only row 1.
bool Names(const std::vector<TFault>& faults, const std::string& what) {
  return std::any_of(faults.begin(), faults.end(), [&](const TFault& fault) {
    return fault.message.find(what) != std::string::npos;
  });
}

}  // namespace layout_check
