/*
 * Drives the restaurant map from outside, through taps, pointer events, animation steps and its
 * Lua globals, and checks the session, the level buttons, the heroine and the pop-ups that result.
 * The fixture writes a small catalogue and a map script to disk, rebuilds the file map and the
 * restaurant list from them, and replaces the Lua DoModal with a recorder. A test then sets
 * progress and the game mode first and opens the map afterwards, because the map picks its
 * starting restaurant and hides the other mode's parts while it opens. Expected positions and
 * button numbers follow from the catalogue figures given in SetUp.
 */
#include "game/screens/choose_restaurant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/screens/map_nelo.h"
#include "game/screens/mouse_cursor.h"
#include "game/sim/restaurant_list.h"
#include "game/testing/screens_test_support.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "windows/button.h"
#include "windows/modal_window.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

// Serves as the file written in SetUp, the script run in the modal window and that window's name,
// by which the last test pops it.
constexpr const char kMapScript[] = "scripts/chooserestaurant.lua";
// Fifty level buttons in five rows, the best score, the instructions, the story and endless
// parts; the heroine and her trail beside the map's holder.
constexpr const char kMapFile[] = R"(
local parts = {}
for n = 0, 49 do
  parts[#parts + 1] = Button{ name = 'level' .. n, x = 20 + (n % 10) * 90,
                              y = 400 + (n - n % 10) / 10 * 70, w = 80, h = 60, type = kRadio }
end
for _, name in ipairs{ 'bestscore', 'metamap_instructions', 'neloscareer', 'careerinfo',
                       'bestscoreimage', 'career_star', 'endlessshift', 'endlessinfo' } do
  parts[#parts + 1] = Text{ name = name, x = 0, y = 0, w = 100, h = 20 }
end
parts[#parts + 1] = Button{ name = 'play', x = 900, y = 700, w = 100, h = 50 }
MakeDialog{
  Button{ name = 'back', x = 884, y = 20, w = 120, h = 48, close = true, cancel = true },
  MapNelo{ name = 'mapnelo', x = 0, y = 0, w = 1024, h = 768 },
  Window{ name = 'trailwindow', x = 0, y = 0, w = 1024, h = 768 },
  Window{ name = 'nelo', x = 0, y = 0, w = 10, h = 10 },
  Window{ name = 'mapholder', x = 0, y = 0, w = 1024, h = 768,
    ChooseRestaurant{ name = 'chooserestaurant', x = 0, y = 0, w = 1024, h = 768,
                      unpack(parts) },
  },
}
)";
// The pop-ups are recorded instead of opened.
constexpr const char kRecordPopups[] = R"(
popups = {}
function DoModal(file) popups[#popups + 1] = file end
)";

// One mask for Shown and ShownButtons, so that both mean the same by a shown window.
constexpr int kShown = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;

// Adds the map's own catalogue, script and pop-up recorder to the progress fixture, with helpers
// that read the state of the screen back as plain values.
class ChooseRestaurantTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    ResetTouches();
    // The diner's fractions are there for the truncation tests. All four areas end above y = 400,
    // where the first row of level buttons starts, so a tap on a restaurant never lands on a
    // button.
    Write("restaurants/diner.xml", Restaurant(1, "", "100.7", "50.2", "60.9", "40.0"));
    Write("restaurants/toshiros.xml", Restaurant(2, "diner", "300", "300", "100", "80"));
    Write("restaurants/ratetheapp.xml", Restaurant(3, "", "600", "100", "80", "80"));
    // The sign sits between Toshiro's and this one, so place in the list (3) and map index (2)
    // differ here.
    Write("restaurants/karmas.xml", Restaurant(4, "toshiros", "700", "100", "80", "80"));
    Write(kMapScript, kMapFile);
    // The files above were written after the base set-up, so the file map is built again before
    // anything looks them up.
    FW51::ClearFileMap();
    FW51::BuildFileMap();
    // Destroying the list before asking for it forces a fresh read; an instance left from earlier
    // would hold another catalogue.
    TRestaurantList::DestroyInstance();
    TRestaurantList::GetInstance();
    Strings({{"map.instructions.full", "Pick a level"}});
    // Replaces the global DoModal, so only pop-ups opened through Lua are recorded. The difficulty
    // window does not come this way and really opens.
    Eval(kRecordPopups);
  }
  void TearDown() override {
    ResetTouches();
    // The list and the cursor are singletons that outlive a test, so they are dropped here to keep
    // this catalogue and cursor out of the next one.
    TRestaurantList::DestroyInstance();
    TMouseCursor::DestroyInstance();
    ProgressScreensTest::TearDown();
  }

  // Builds one catalogue entry. An empty lockedAfter leaves the lock out, which makes the
  // restaurant open from the start; it must not be null, as its first character is read. The
  // numbers are passed as text so that a fraction such as 100.7 reaches the parser unchanged.
  static std::string Restaurant(int id, const char* lockedAfter, const char* x, const char* y,
                                const char* w, const char* h) {
    std::string lock =
        *lockedAfter ? std::string("<lock default=\"1\" restaurant=\"") + lockedAfter + "\"/>" : "";
    return "<restaurant><id>" + std::to_string(id) + "</id>" + lock + "<location x=\"" + x +
           "\" y=\"" + y + "\"/><restaurantsize width=\"" + w + "\" height=\"" + h +
           "\"/></restaurant>";
  }

  // Opens the map as its scripts do: a new modal window with the screen run in it.
  TChooseRestaurant* OpenMap() {
    auto* modal = new FW51::TModalWindow();
    // The name has to be the script's path, since the window is popped by that name later.
    modal->SetName(kMapScript);
    windows->PushModal(modal);
    modal->SetSize(1024, 768);
    windows->RunScriptInWindow(modal, kMapScript);
    return Find<TChooseRestaurant>("chooserestaurant");
  }

  // Numbers of the shown level buttons in rising order, ready to compare with Range. A button that
  // does not exist is left out just like a hidden one.
  std::vector<int> ShownButtons() {
    std::vector<int> shown;
    for (int n = 0; n < 50; ++n) {
      FW51::TWindow* button = Find(("level" + std::to_string(n)).c_str());
      if (button && button->HasFlags(kShown)) shown.push_back(n);
    }
    return shown;
  }
  // Both ends are included: Range(10, 13) is 10, 11, 12, 13, and Range(20, 20) is the single 20.
  static std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }
  // A window that is missing answers false, the same as a hidden one.
  bool Shown(const char* name) {
    FW51::TWindow* window = Find(name);
    return window && window->HasFlags(kShown);
  }
  // The recorded script paths in the order they were asked for, joined by commas; empty when none
  // was.
  std::string Popups() { return Eval("return table.concat(popups, ',')"); }
};

TEST_F(ChooseRestaurantTest, TheMapHoldsEveryRestaurantOfTheCatalogueAndTheRateSign) {
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  const auto& areas = map->GetRestaurants();
  // The sign counts as an area, though it takes no row of level buttons.
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_EQ(areas[0]->name, FW51::str("diner"));
  EXPECT_EQ(areas[1]->name, FW51::str("toshiros"));
  EXPECT_EQ(areas[2]->name, FW51::str("ratetheapp"));
  EXPECT_EQ(areas[3]->name, FW51::str("karmas"));
  EXPECT_FALSE(areas[3]->unlocked);
  EXPECT_TRUE(areas[0]->unlocked);
  EXPECT_FALSE(areas[1]->unlocked) << "locked until the diner is beaten";
  // The area keeps the catalogue's fractions; whole pixels come in only when a point is tested or
  // a spot is worked out.
  EXPECT_FLOAT_EQ(areas[0]->location.x, 100.7f);
  EXPECT_FLOAT_EQ(areas[0]->size.x, 60.9f);
  ASSERT_NE(map->GetNelo(), nullptr);
  // Above the trail, which came after her.
  FW51::TWindow* holder = map->GetNelo()->GetParent();
  EXPECT_EQ(holder->GetChildren().front(), map->GetNelo());
  EXPECT_EQ(map->GetMapRestaurantIndex(), 0) << "the last level played is the diner's first";
  EXPECT_EQ(FW51::TRect(0, 0, 1024, 768), [&] {
    FW51::TRect rect;
    map->GetDesignRect(&rect);
    return rect;
  }());
  // Story: the endless parts and the window "nelo" go.
  EXPECT_FALSE(Shown("endlessshift"));
  EXPECT_FALSE(Shown("endlessinfo"));
  EXPECT_TRUE(Shown("bestscore"));
  EXPECT_TRUE(Shown("play"));
  EXPECT_FALSE(Shown("nelo"));
  // "Games Played" went to the play metrics.
  const auto blocks = session_test::StatusBlocks(*states, "Games Played");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0][1], "add-value=Story");
}

TEST_F(ChooseRestaurantTest, AreasAreHalfOpenAfterTruncation) {
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  const TMapRestaurant* diner = map->GetRestaurants()[0].get();
  // 100.7 and 50.2 become 100 and 50, 60.9 becomes 60, so the diner covers x 100 to 159 and y 50
  // to 89. Untruncated, x = 100 would miss and x = 160 would still hit.
  EXPECT_EQ(map->FindRestaurantAt(FW51::TPoint(100, 50)), diner);
  EXPECT_EQ(map->FindRestaurantAt(FW51::TPoint(159, 89)), diner);
  EXPECT_EQ(map->FindRestaurantAt(FW51::TPoint(160, 90)), nullptr);
  // Outside by x alone, as is the next point on the left side, so each vertical edge is tested
  // without help from y.
  EXPECT_EQ(map->FindRestaurantAt(FW51::TPoint(160, 60)), nullptr);
  EXPECT_EQ(map->FindRestaurantAt(FW51::TPoint(99, 60)), nullptr);
  EXPECT_EQ(map->FindRestaurantAt(FW51::TPoint(700, 100)), map->GetRestaurants()[3].get());
}

// A tap on an open restaurant makes it current at its next level to play and shows the plates
// of its open levels only; a tap on the restaurant already current keeps the plate picked.
TEST_F(ChooseRestaurantTest, ATapOnAnOpenRestaurantShowsItsOpenPlatesAtItsNextLevel) {
  // Ten beaten levels finish the diner and open Toshiro's; three beaten there leave level 3 as the
  // next to play, so levels 0 to 3 are open.
  Beat("diner", 10);
  Beat("toshiros", 3);
  // Levels count from 0, so 7 is the eighth. It differs from Toshiro's next level, which shows
  // whether the level is chosen anew on a switch.
  Session().SetLastLevelPlayed("diner", 7);
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->GetRestaurants()[1]->unlocked);
  ASSERT_EQ(map->GetMapRestaurantIndex(), 0);
  ASSERT_EQ(Session().GetCurrentLevel(), 7);
  Tap(350, 340);
  EXPECT_EQ(map->GetMapRestaurantIndex(), 1);
  EXPECT_EQ(ShownButtons(), Range(10, 13)) << "its four open levels";
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("toshiros"));
  EXPECT_EQ(Session().GetCurrentLevel(), 3) << "not the diner's eighth";
  // Map index 1 and level 3 give button 10 x 1 + 3 = 13.
  EXPECT_TRUE(Find<FW51::TButton>("level13")->GetToggleState());
  EXPECT_EQ(map->GetNelo()->GetTarget(), FW51::TPoint(335, 405)) << "in front of Toshiro's";
  EXPECT_EQ(Call("GetClickedRestaurantName"), "toshiros");
  // The diner shows its own again at its last level; a second tap keeps the plate picked.
  Tap(120, 60);
  EXPECT_EQ(ShownButtons(), Range(0, 9));
  EXPECT_EQ(map->GetMapRestaurantIndex(), 0);
  // With all ten levels beaten there is no eleventh to offer, so the next level stays at 9.
  EXPECT_EQ(Session().GetCurrentLevel(), 9);
  // Level 2 is not the 9 that switching to the diner would choose, so finding it intact shows that
  // the second tap did not choose again.
  Session().SetCurrentLevel(2);
  Tap(120, 60);
  EXPECT_EQ(ShownButtons(), Range(0, 9));
  EXPECT_EQ(Session().GetCurrentLevel(), 2);
  EXPECT_EQ(Popups(), "");
}

// A locked restaurant only says so: the restaurant, the level and the plates stay, so Play
// starts the level it would have started.
TEST_F(ChooseRestaurantTest, ALockedToshirosOpensTheUnlockPopupOnTheNextTickAndChangesNothing) {
  // Eight of ten levels keep Toshiro's locked. The diner's next level would be 8, so a current
  // level still at 7 shows that the tap chose nothing.
  Beat("diner", 8);
  Session().SetLastLevelPlayed("diner", 7);
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  const std::vector<int> before = ShownButtons();
  Tap(350, 340);
  // The release only sets a flag; Animate opens the pop-up later and clears the flag.
  EXPECT_TRUE(map->IsUnlockPopupAsked());
  EXPECT_EQ(Popups(), "") << "not inside the touch";
  EXPECT_EQ(ShownButtons(), before);
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner"));
  EXPECT_EQ(Session().GetCurrentLevel(), 7);
  EXPECT_EQ(map->GetMapRestaurantIndex(), 0);
  // Twenty milliseconds is the map's animation interval, so this runs one tick.
  Step(20);
  EXPECT_EQ(Popups(), "scripts/restaurantpopup_unlock.lua");
  EXPECT_FALSE(map->IsUnlockPopupAsked());
  // A further tick would record a second entry if the flag had stayed set.
  Step(20);
  EXPECT_EQ(Popups(), "scripts/restaurantpopup_unlock.lua") << "once";
  // The instructions come from the string table.
  EXPECT_EQ(Find<FW51::TText>("metamap_instructions")->GetLabel(), FW51::str("Pick a level"));
}

// The map opens on the last level played while it is open; otherwise on the next level to play
// of the first restaurant not yet finished.
TEST_F(ChooseRestaurantTest, TheMapOpensOnTheLastLevelPlayedOnlyWhileItIsOpen) {
  // The finished diner makes Toshiro's at level 0 the fallback for every case that cannot be
  // honoured.
  Beat("diner", 10);
  const struct {
    const char* restaurant;
    int level;
    const char* current;
    int currentLevel;
  } cases[] = {
      {"diner", 4, "diner", 4},       {"toshiros", 0, "toshiros", 0},
      {"toshiros", 6, "toshiros", 0},  // past its open levels
      {"karmas", 0, "toshiros", 0},    // locked
      {"diner", 10, "toshiros", 0},    // past the last level
      {"diner", -1, "toshiros", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.restaurant) + " " + std::to_string(c.level));
    Session().SetLastLevelPlayed(c.restaurant, c.level);
    // No case expects the diner at level 0, so a map that left the session untouched would fail
    // each of them.
    Session().SetCurrentRestaurant("diner");
    Session().SetCurrentLevel(0);
    TChooseRestaurant* map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str(c.current));
    EXPECT_EQ(Session().GetCurrentLevel(), c.currentLevel);
    EXPECT_EQ(map->GetMapRestaurantIndex(), TChooseRestaurant::GetRestaurantIndex(c.current));
  }
}

// A restaurant after Toshiro's has the next row of buttons, counted without the sign, and its
// lock.
TEST_F(ChooseRestaurantTest, ALaterRestaurantHasTheNextRowAndItsLock) {
  Beat("diner", 10);
  Session().SetLastLevelPlayed("diner", 7);
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  Tap(720, 120);
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner")) << "locked: not current";
  EXPECT_EQ(Session().GetCurrentLevel(), 7);
  EXPECT_EQ(map->GetMapRestaurantIndex(), 0) << "locked until Toshiro's is beaten";
  Step(20);
  EXPECT_EQ(Popups(), "scripts/restaurantpopup_unlock.lua");

  // The map is opened again after the progress, and the checks from here on use the new one.
  Beat("toshiros", 10);
  map = OpenMap();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->GetRestaurants()[3]->unlocked);
  Tap(720, 120);
  // The sign is skipped in the count: diner 0, Toshiro's 1, karmas 2, hence the row 20 to 29.
  EXPECT_EQ(map->GetMapRestaurantIndex(), 2);
  EXPECT_EQ(ShownButtons(), Range(20, 20)) << "its one open level";
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("karmas"));
  EXPECT_EQ(Session().GetCurrentLevel(), 0);
  // Level 3 is not open yet, but the call still rings its plate, 10 x 2 + 3 = 23: it goes by the
  // button, not by progress.
  Call("MoveNeloToLevel", {std::string("karmas"), 3.0});
  EXPECT_TRUE(Find<FW51::TButton>("level23")->GetToggleState());
  EXPECT_EQ(Popups(), "scripts/restaurantpopup_unlock.lua") << "no second pop-up";
}

TEST_F(ChooseRestaurantTest, TheRateSignOpensItsPopupAndATapOutsidePicksNothing) {
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  Tap(620, 120);
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner")) << "the sign has no levels";
  EXPECT_EQ(Call("GetClickedRestaurantName"), "ratetheapp");
  Step(20);
  EXPECT_EQ(Popups(), "scripts/rateapp.lua");
  // A miss also clears the area clicked before, so the Lua name goes from the sign's back to
  // empty.
  Tap(10, 10);
  EXPECT_EQ(map->GetClickedRestaurant(), nullptr);
  EXPECT_EQ(Call("GetClickedRestaurantName"), "");
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner")) << "unchanged";
}

TEST_F(ChooseRestaurantTest, ATapPlaysThePickSoundOnlyOnARestaurant) {
  // The file must exist and be in the file map before the map is opened, because the constructor
  // loads the sounds.
  FW51::soundtest::MakeOgg("audio/sfx/sfx_food_ready_1_snd.ogg", 1.0);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  now.reset();
  auto sound = std::make_unique<FW51::TSoundManager>();
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  // Taken once the map is open, so that sounds started while opening do not count as picks.
  const size_t before = sound->GetInstanceCount();
  map->OnMouseUp(FW51::TPoint(10, 10));
  EXPECT_EQ(sound->GetInstanceCount(), before);
  // In a story game the release alone makes the pick; no press is needed before it.
  map->OnMouseUp(FW51::TPoint(120, 60));
  EXPECT_EQ(sound->GetInstanceCount(), before + 1);
  // The windows go first: the map holds sounds and stops its music when destroyed, which must
  // happen while the sound manager still exists.
  windows.reset();
  sound.reset();
}

TEST_F(ChooseRestaurantTest, AnEndlessPickMustEndOnTheRestaurantItBeganOn) {
  // Set before opening, since the constructor records the mode and the story parts are hidden once
  // the children exist.
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  // A real script is needed, as this pop-up is a true modal window and not an entry in the
  // recorder.
  Write("scripts/choosedifficulty.lua",
        "MakeDialog{ Window{ name = 'difficulty', w = 10, h = 10 } }");
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  // An endless game has no level to open on, so the index keeps its starting value.
  EXPECT_EQ(map->GetMapRestaurantIndex(), -1);
  for (const char* name :
       {"neloscareer", "careerinfo", "play", "bestscoreimage", "bestscore", "career_star"}) {
    EXPECT_FALSE(Shown(name)) << name;
  }
  FW51::TWindow* mapModal = windows->GetTopModal();
  // The press remembers the diner; the release at (350, 340) finds Toshiro's, and the two must
  // agree before anything opens.
  Touch(FW51::TEvent::TTouchInfo::kBegan, 120, 60);
  Touch(FW51::TEvent::TTouchInfo::kEnded, 350, 340);
  EXPECT_EQ(windows->GetTopModal(), mapModal) << "pressed on the diner, released on toshiros";
  EXPECT_EQ(TMouseCursor::GetInstance()->GetCurrent(), TMouseCursor::kClick2);

  Tap(350, 340);
  ASSERT_NE(windows->GetTopModal(), mapModal);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str("scripts/choosedifficulty.lua"));
  EXPECT_NE(Find("difficulty"), nullptr);
  EXPECT_FALSE(windows->IsTopModalOnly()) << "the map stays visible beneath";
  // No level was beaten, so Toshiro's is locked in the story sense, yet the endless pick makes it
  // current.
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("toshiros")) << "locked counts here";
}

// Back lies beneath the full-screen holder of the map, as in the bundle's map: a mouse press
// beside the restaurants must reach it in an endless game as in the story.
TEST_F(ChooseRestaurantTest, AMouseClickOnBackClosesTheMapInBothModes) {
  for (const int mode : {TGameSession::kStoryMode, TGameSession::kEndlessMode}) {
    SCOPED_TRACE(mode == TGameSession::kStoryMode ? "story" : "endless");
    Session().SetCurrentGameMode(mode);
    FW51::TWindow* below = windows->GetTopModal();
    ASSERT_NE(OpenMap(), nullptr);
    // Sent as pointer events through the window manager, so the press has to find its way past the
    // holder to the button. The point (940, 44) is inside Back, which spans x 884 to 1003 and y 20
    // to 67, and outside all the areas.
    for (const int type : {FW51::TEvent::kPointerDown, FW51::TEvent::kPointerUp}) {
      FW51::TEvent event;
      event.type = type;
      event.x = 940;
      event.y = 44;
      windows->HandleEvent(event);
    }
    Step(20);
    EXPECT_EQ(windows->GetTopModal(), below);
  }
}

TEST_F(ChooseRestaurantTest, AfterReleasingItsAssetsTheMapPicksNothing) {
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  FW51::TWindow* mapModal = windows->GetTopModal();
  // In an endless game the press already sets the clicked restaurant, so the assets are released
  // in the middle of a pick.
  Touch(FW51::TEvent::TTouchInfo::kBegan, 120, 60);
  ASSERT_NE(map->GetClickedRestaurant(), nullptr);
  EXPECT_EQ(Call("GetClickedRestaurantName"), "diner");
  // The clicked pointer refers to an object owned by the list of areas, so emptying the list must
  // clear it too; the release that follows would otherwise use a destroyed area.
  Call("ReleaseMapAssets");
  EXPECT_TRUE(map->GetRestaurants().empty());
  EXPECT_EQ(Call("GetClickedRestaurantName"), "");
  Touch(FW51::TEvent::TTouchInfo::kEnded, 120, 60);
  EXPECT_EQ(windows->GetTopModal(), mapModal) << "an endless release opens nothing";
  Tap(120, 60);
  EXPECT_EQ(windows->GetTopModal(), mapModal);
}

// She stands in front of the picked level's restaurant, her feet 5 pixels below its picture,
// the ten levels spread along its front: Toshiro's stands at (300, 300), 100 x 80; the diner at
// (100.7, 50.2), 60.9 x 40.0, is taken in whole pixels.
TEST_F(ChooseRestaurantTest, TheHeroineGoesToTheRestaurantOfTheLevel) {
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  TMapNelo* nelo = map->GetNelo();
  ASSERT_NE(nelo, nullptr);
  // Level 3 is the middle of the fourth tenth of the front: 300 + 100 x 7 / 20 = 335. The height
  // is the bottom edge, 300 + 80, plus 25, giving 405.
  Call("MoveNeloToLevel", {std::string("toshiros"), 3.0});
  auto* button = Find<FW51::TButton>("level13");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->GetToggleState());
  EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(335, 405));
  EXPECT_EQ(nelo->GetSpeed(), 180.0f);
  EXPECT_EQ(nelo->GetPosition().x, 335.0f);
  EXPECT_EQ(nelo->GetPosition().y, 400.0f) << "5 above her spot";
  // The same sum at both ends of each row: the diner in whole pixels gives 100 + 60 x 1 / 20 = 103
  // and 100 + 60 x 19 / 20 = 157 at 50 + 40 + 25 = 115, and karmas gives 704 and 776 at 205.
  const struct {
    int n;
    FW51::TPoint spot;
  } spots[] = {{0, {103, 115}},  {4, {127, 115}},  {9, {157, 115}}, {10, {305, 405}},
               {19, {395, 405}}, {20, {704, 205}}, {29, {776, 205}}};
  for (const auto& each : spots) {
    const std::optional<FW51::TPoint> spot = map->GetNeloSpot(each.n);
    ASSERT_TRUE(spot.has_value()) << each.n;
    EXPECT_EQ(*spot, each.spot) << each.n;
  }
  // Button 30 exists in the script, but its map index 3 has no restaurant, as the sign is not
  // counted.
  EXPECT_FALSE(map->GetNeloSpot(30).has_value()) << "no fourth restaurant";
  EXPECT_FALSE(map->GetNeloSpot(-1).has_value());

  Call("MoveNeloToLevel", {std::string("goddess"), 3.0});
  EXPECT_TRUE(Find<FW51::TButton>("level3")->GetToggleState()) << "every other name is the diner";
  EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(121, 115));

  // The animate flag: she starts from the previous level's spot, the last of the restaurant
  // before for a restaurant's first level.
  Session().SetAnimateNeloOnMap(true);
  // She starts at the spot of button 4, x = 127, and walks to that of button 5, 100 + 60 x 11 / 20
  // = 133.
  Call("MoveNeloToLevel", {std::string("diner"), 5.0});
  EXPECT_EQ(nelo->GetPosition().x, 127.0f);
  EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(133, 115));
  EXPECT_FALSE(Session().GetAnimateNeloOnMap());
  Session().SetAnimateNeloOnMap(true);
  // Button 10 follows button 9, so the previous spot belongs to the diner: (157, 115), lifted by 5
  // to 110.
  Call("MoveNeloToLevel", {std::string("toshiros"), 0.0});
  EXPECT_EQ(nelo->GetPosition(), FW51::TVec2(157.0f, 110.0f)) << "from the diner's last day";
  EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(305, 405));
  // Level 0 has no previous button: she is not placed, her target is set, the flag cleared.
  Session().SetAnimateNeloOnMap(true);
  const FW51::TVec2 was = nelo->GetPosition();
  Call("MoveNeloToLevel", {std::string("diner"), 0.0});
  EXPECT_EQ(nelo->GetPosition().x, was.x);
  EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(103, 115));
  EXPECT_FALSE(Session().GetAnimateNeloOnMap());
  // No button, nothing.
  Call("MoveNeloToLevel", {std::string("diner"), 60.0});
  EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(103, 115));
}

TEST_F(ChooseRestaurantTest, TheGameEndWalkAndTheComicAndBackflipGlobals) {
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  TMapNelo* nelo = map->GetNelo();
  ASSERT_NE(nelo, nullptr);
  // The end position is a fixed point, not worked out from an area. The call also moves the
  // session to the diner's level 9.
  Call("MoveNeloToGameEndPosition");
  EXPECT_EQ(nelo->GetTarget().x, 602);
  EXPECT_EQ(nelo->GetTarget().y, 533);
  EXPECT_EQ(nelo->GetSpeed(), 3.0f);
  EXPECT_EQ(nelo->GetPosition().x, 602.0f);
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner"));
  EXPECT_EQ(Session().GetCurrentLevel(), 9);
  // With the flag set she starts at the spot of button 19, whose x is 300 + 100 x 19 / 20 = 395.
  Session().SetAnimateNeloOnMap(true);
  Call("MoveNeloToGameEndPosition");
  EXPECT_EQ(nelo->GetPosition().x, 395.0f) << "from Toshiro's last day";

  EXPECT_EQ(Call("ShowComic"), "false");
  // The diner's first level is what makes SetupGame turn the comic on; at level 1 the second call
  // leaves it as it was.
  Session().SetCurrentLevel(0);
  Call("SetupGame");
  EXPECT_EQ(Call("ShowComic"), "true");
  Session().SetCurrentLevel(1);
  Call("SetupGame");
  EXPECT_EQ(Call("ShowComic"), "true") << "it only ever goes on";
  EXPECT_EQ(Call("ShowGoddessComic"), "false");
  Call("DoBackflip");
  EXPECT_EQ(nelo->GetBusy(), 3);
}

TEST_F(ChooseRestaurantTest, TheBestScoreIsTheLastPlayedLevels) {
  // Levels 0 to 2 are beaten with 777, so the last one played, level 2, has a score to show.
  Beat("diner", 3, 777);
  Session().SetLastLevelPlayed("diner", 2);
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Find<FW51::TText>("bestscore")->GetLabel(), FW51::str("777"));
  EXPECT_EQ(Session().GetCurrentLevel(), 2);
}

TEST_F(ChooseRestaurantTest, TheBestScoreFollowsThePlateTheHeroineGoesTo) {
  // Only level 0 has a score; level 1 is open but unplayed, so the two plates must show different
  // figures.
  Beat("diner", 1, 924);
  Session().SetLastLevelPlayed("diner", 1);
  ASSERT_NE(OpenMap(), nullptr);
  // Looks the text up on each call and copies the label, so every check reads what is on the
  // screen at that moment.
  const auto best = [this] { return std::string(Find<FW51::TText>("bestscore")->GetLabel().c_str()); };
  EXPECT_EQ(best(), "0") << "the level to play, not played yet";
  Call("MoveNeloToLevel", {std::string("diner"), 0.0});
  EXPECT_EQ(best(), "924");
  Call("MoveNeloToLevel", {std::string("diner"), 1.0});
  EXPECT_EQ(best(), "0");
  // A plate the map does not have changes nothing.
  Call("MoveNeloToLevel", {std::string("diner"), 0.0});
  Call("MoveNeloToLevel", {std::string("diner"), 60.0});
  EXPECT_EQ(best(), "924");
}

TEST_F(ChooseRestaurantTest, TheGlobalsAnswerDefaultsOnceTheMapIsGone) {
  TChooseRestaurant* map = OpenMap();
  ASSERT_NE(map, nullptr);
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  Call("SetupGame");
  ASSERT_EQ(Call("ShowComic"), "true");
  // Popping by name and then updating lets the window be destroyed, which ends the Lua binding.
  windows->DoPopModal(kMapScript);
  windows->Update();
  // Cleared so that the trace found below can only come from calls made after the map was gone.
  lines.clear();
  EXPECT_EQ(Call("ShowComic"), "false");
  EXPECT_EQ(Call("GetClickedRestaurantName"), "");
  Call("MoveNeloToLevel", {std::string("diner"), 1.0});
  EXPECT_TRUE(Traced("MoveNeloToLevel: called after its owner was destroyed"));
  // And its touches go nowhere.
  Tap(120, 60);
}

}  // namespace
