/*
 * Holds the state of the restaurant floor and the rules that join its stations, people and
 * parties. The constructor makes what outlasts a level; ResetForLevel then drops the previous
 * level's objects, loads the new tables and bar and rebuilds the lists that refer to them. Those
 * lists are plain pointers beside the owning containers, so whatever deletes or regroups a station
 * has to refresh them too. Taps are resolved through the same seating list that is drawn, seating
 * a party updates the line, the bar and the walking floor together, and things lying on the floor
 * are moved to open spots when their place is taken. Tick advances the people and stations held
 * here.
 */
#include "game/sim/game_floor.h"

#include <tinyxml.h>
#include <algorithm>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "game/sim/coin_jar.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/chair.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/floor_art.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/globals_file.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "platform/platform_services.h"
#include "render/texture.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"

using FW51::str;
using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;

namespace {

constexpr const char* kHighChairPatience = "highChairPatience";
constexpr const char* kClosingTime = "closingTimeMS";
constexpr const char* kBenchHeartBoost = "benchHeartBoost";
constexpr const char* kBenchPatience = "benchPatienceMultiplier";
constexpr const char* kDrinkRefresh = "drinkRefreshMS";
constexpr const char* kDrinkMood = "drinkMood";
constexpr const char* kRoseRefresh = "roseRefreshMS";
constexpr const char* kRoseMood = "roseMood";
constexpr const char* kGerman = "de";
constexpr const char* kMain = "main";
// The tutorial events of a seating, in order (the first with key -1).
constexpr int kSeatedEvents[] = {eTutorialPartySeated, eTutorialPartySeatedAgain,
                                 eTutorialPartySeatedLast};

// May be null: most callers test it, and IsStory treats a missing session as story mode.
TGameSession* Session() { return TGameSession::GetInstance(); }

FW51::TXmlDocument* Layout() { return TRestaurantLayout::GetInstance(); }

// Returns the caller's fallback when the key is absent, so a missing highChairPatience gives a
// factor of 1.0 rather than 0.
float SettingFloat(const TiXmlDocument* globals, const char* key, float missing) {
  const TiXmlElement* value = FindGlobalSetting(globals, key);
  return value ? TXmlUtil::GetFloatText(value) : missing;
}

int SettingInt(const TiXmlDocument* globals, const char* key, int missing) {
  const TiXmlElement* value = FindGlobalSetting(globals, key);
  return value ? TXmlUtil::GetIntText(value) : missing;
}

// The label takes its own font size when the language is German. Without a string table the text
// is made empty rather than left out.
std::unique_ptr<FW51::TTextGraphic> MakeClosedSignText() {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const bool german = FW51::TPlatformServices::GetLanguage() == str(kGerman);
  return FW51::TTextGraphic::Create(
      strings ? strings->GetString(TGameFloor::kClosedSignLabel) : str(),
      TGameFloor::kClosedSignWidth, TGameFloor::kClosedSignHeight, 5, TGameFloor::kClosedSignFont,
      german ? TGameFloor::kClosedSignGermanSize : TGameFloor::kClosedSignSize,
      FW51::TColor(0, 0, 0, 1), true);
}

// Takes out each entry equal to the pointer and keeps the order of the rest. It compares pointers
// and deletes nothing, so it must run before the owner frees the object; an item that is not in
// the list changes nothing.
template <class List, class Item>
void Remove(List& list, Item* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Makes the stations and people that stay from level to level. Tables, bar, food counters and
// parties are left to ResetForLevel. Stations are made before the people and services that are
// handed pointers to them.
TGameFloor::TGameFloor(const TiXmlDocument* globals) : tutorial(ITutorial::Make()) {
  if (tutorial) tutorial->SetFloor(this);
  // The cosmetic generator gets its seed from the platform, so shaking and debug colours need no
  // draw from the session's random numbers.
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance())
    TCosmeticRandom::Seed(platform->Random());
  levelState.closedSignPoint = TRestaurantLayout::GetStationPos(Layout(), eClosedSign);
  scoreManager = std::make_unique<TScoreManager>();
  if (IsStory()) {
    levelManager = std::make_unique<TLevelManager>(TLevelManager::kStoryMode);
    const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog();
    TGameSession* session = Session();
    // The tutorial is switched on here only for level 0 or 1 of the catalog's first restaurant,
    // and only in level mode 0. Either a missing session or a missing catalog leaves it as it was
    // made.
    if (tutorial && session && session->GetLevelMode() == 0 && catalog &&
        session->GetCurrentRestaurant() == catalog->GetFirstName() &&
        (session->GetCurrentLevel() == 0 || session->GetCurrentLevel() == 1))
      tutorial->SetEnabled(true);
  } else {
    levelManager = std::make_unique<TLevelManager>(TLevelManager::kEndlessMode);
  }

  dishCart = std::make_unique<TDishCart>(TRestaurantLayout::GetStationPos(Layout(), eDishCart));
  ticketStation =
      std::make_unique<TTicketStation>(TRestaurantLayout::GetStationPos(Layout(), eTicketStation));
  dessertStation = std::make_unique<TDessertStation>(
      TRestaurantLayout::GetStationPos(Layout(), eDessertStation));
  drinkStation =
      std::make_unique<TDrinkStation>(TRestaurantLayout::GetStationPos(Layout(), eDrinkStation));
  roseStation =
      std::make_unique<TRoseStation>(TRestaurantLayout::GetStationPos(Layout(), eRoseStation));
  // The second snack station's layout entry is found by adding the variant to eSnackStation, so
  // the two enum values must stay next to each other.
  for (int variant = 0; variant < 2; ++variant) {
    snackStations[static_cast<size_t>(variant)] = std::make_unique<TSnackStation>(
        TRestaurantLayout::GetStationPos(Layout(), eSnackStation + variant), variant);
  }

  // heroineSlots owns the heroine and heroines holds the plain pointer that the rest of the floor
  // uses. Only the first place is filled here, which is why loops over heroines test for null.
  heroineSlots[0] = std::make_unique<TNelo>(globals, 0);
  heroines[0] = heroineSlots[0].get();

  busBoy = std::make_unique<TBusBoy>(globals);
  // A layout without a prop reads as (0, 0); the entertainer needs to know it has none.
  entertainer = std::make_unique<TEntertainer>(
      globals, TRestaurantLayout::GetStationPos(Layout(), eEntertainer),
      TRestaurantLayout::HasStation(Layout(), eEntertainerProp)
          ? TRestaurantLayout::GetStationPos(Layout(), eEntertainerProp)
          : TEntertainer::kNoPropPoint);
  hostess = std::make_unique<THostess>();
  hostess->SetPodium(&podium);
  drinkServer = std::make_unique<TDrinkServer>(globals);
  // The server keeps to the drink station made above, so that station has to exist before this
  // line.
  drinkServer->SetDrinkStation(drinkStation.get());

  // A layout that names no sign file leaves the art null, and TGame::IsClosedSignShown then
  // reports no sign at all.
  const str signFile = TRestaurantLayout::GetClosedSignFile(Layout());
  if (!signFile.IsEmpty()) closedSignArt = FW51::TTexture::Get(signFile);
  closedSignText = MakeClosedSignText();
  levelState.tableUpgradeCopy = scene.GetTableUpgradeLevel();
  podium.LoadGlobals(globals);
  highChair.SetPatienceFactor(SettingFloat(globals, kHighChairPatience, 1.0f));
  seatSound = FW51::TSound::Get(kSeatSound, false);
  mime = MakeFloorSprite(kMimeArt);
  mime->PlayAnimation(kMain);
  // The phone receives the address of the heroine array and plain pointers to the helpers, so this
  // call has to follow their creation.
  phone.SetHelpers(&heroines, busBoy.get(), drinkServer.get(), hostess.get(), entertainer.get());
  // The oven is given the address of the phase, not its present value, so levelPhase must stay
  // where it is for as long as the oven may read it.
  oven.SetLevelPhase(&levelPhase);
}

// Level objects go first, while stationList still exists for them to be taken out of. Then the
// plain pointer lists are emptied before the tables and people they point at are destroyed.
TGameFloor::~TGameFloor() {
  ClearLevelObjects();
  eatingStations.clear();
  stationList.clear();
  tables.clear();
  dishCart.reset();
  heroines = {};
  for (auto& slot : heroineSlots) slot.reset();
  busBoy.reset();
  entertainer.reset();
  hostess.reset();
  drinkServer.reset();
  levelManager.reset();
  ticketStation.reset();
  dessertStation.reset();
  drinkStation.reset();
  roseStation.reset();
  for (auto& snack : snackStations) snack.reset();
  scoreManager.reset();
}

bool TGameFloor::IsStory() const {
  return !Session() || Session()->GetCurrentGameMode() == TGameSession::kStoryMode;
}

// Gives null for a player number other than 0 or 1, and also for a valid number whose place is
// empty, so callers have to test the result.
TNelo* TGameFloor::GetHeroine(int player) const {
  return player == 0 || player == 1 ? heroines[static_cast<size_t>(player)] : nullptr;
}

// Brings the floor to the start of a level. The order matters: old objects are cleared, the level
// is loaded, the lists are rebuilt, and only then are people and stations reset and switched on
// from the new layout. The path grids follow last, because they depend on which stations are in
// use.
void TGameFloor::ResetForLevel(const TiXmlDocument* globals) {
  if (Session()) Session()->GetGameClock()->Reset();
  levelState.benchUpgradeMultiplier = 1.0f;
  // These two point at a party and a table that are about to be deleted, so they are dropped
  // before ClearLevelObjects and LoadLevel.
  draggedParty = nullptr;
  hoverTable = nullptr;
  // Assigning a fresh value returns the whole group to its defaults at once, including blink and
  // shaking, so a flag added to TPerLevel needs no reset line here.
  levelState.perLevel = TFloorLevelState::TPerLevel();
  levelState.closedSignPoint = TRestaurantLayout::GetStationPos(Layout(), eClosedSign);
  levelState.tableUpgradeCopy = scene.GetTableUpgradeLevel();

  ClearLevelObjects();
  levelManager->LoadLevel(tables, bar, Session() ? Session()->GetCurrentRestaurantFolder() : str(),
                          drawList);
  // Nothing may keep pointing at the tables just deleted.
  RebuildStationLists();
  // Fills levelState from the settings after the per-level part has been replaced. A setting that
  // is absent keeps the value from before.
  ReadLevelGlobals(globals);
  oven.Reset();
  // Appends to the counter lists, which ClearLevelObjects has emptied above; called twice without
  // that, it would double the counters.
  MakeFoodCounters();
  ticketStation->Attach(&oven, &foodCounters);
  for (TNelo* heroine : heroines) {
    if (!heroine) continue;
    heroine->ResetForLevel();
    // Done after the counters are made, since the heroines' earlier lists refer to slots that no
    // longer exist.
    heroine->SetFoodCounters(foodCounters);
  }

  entertainer->Reset();
  busBoy->Reset();
  drinkServer->Reset();
  dishCart->Reset();
  bench.Reset();
  // The bench is moved only if the layout gives it a place. WholePoint turns the layout's
  // fractional point into pixels.
  if (FW51::TVec2 benchPoint; TRestaurantLayout::GetBenchPos(Layout(), &benchPoint))
    bench.SetPosition(WholePoint(benchPoint));
  entertainer->Reset();
  hostess->Reset();
  podium.Reset();
  drinkStation->Reset();
  roseStation->Reset();
  dessertStation->Reset();
  for (const auto& snack : snackStations) snack->Reset();
  highChair.Reset();
  phone.Reset();
  if (FW51::TVec2 point, stand; TRestaurantLayout::GetPhonePlace(Layout(), &point, &stand))
    phone.SetPlace(WholePoint(point), WholePoint(stand));
  else
    phone.SetPlace(TPhoneStation::kPosition, TPhoneStation::kDefaultStandPoint);
  granny.Load();
  if (tutorial) tutorial->ResetForLevel();
  // An extra level is no tutorial level, whatever restaurant and level are current.
  if (tutorial && Session() && Session()->GetLevelMode() != 0) tutorial->SetEnabled(false);
  if (coinJar) coinJar->StopBlink();

  // Reads the layout held by the level manager, so it cannot run before LoadLevel.
  SwitchStations(globals);
  // The walkers' grids keep off the stations the level puts on the floor.
  RebuildPathGrids();
  SetBackgroundState();
  // An extra level is no place in the story: the map keeps the story's last level.
  if (IsStory() && Session() && Session()->GetLevelMode() == 0)
    Session()->SetLastLevelPlayed(Session()->GetCurrentRestaurant(), Session()->GetCurrentLevel());
  levelManager->GetShakeSettings(levelState.shakeFrequency, levelState.shakeLength,
                                 levelState.shakeSpill);
  // A frequency of 0 or less means that the level does not shake. Otherwise the countdown begins
  // at the full frequency, so the level does not open with a shake already due.
  levelState.shakeOn = levelState.shakeFrequency > 0;
  levelState.perLevel.shaking = false;
  levelState.shakeCountdown = levelState.shakeFrequency;
}

// The closing time is given in milliseconds and kept in seconds: 8000 becomes 8.0. The key is
// looked up first, because the fallback of 0 would otherwise overwrite the present value; the
// bench settings get the same effect by passing their present value as the fallback.
void TGameFloor::ReadLevelGlobals(const TiXmlDocument* globals) {
  if (FindGlobalSetting(globals, kClosingTime))
    levelState.closingTime = SettingFloat(globals, kClosingTime, 0) / 1000.0f;
  levelState.benchHeartBoost = SettingInt(globals, kBenchHeartBoost, levelState.benchHeartBoost);
  levelState.benchPatienceMultiplier =
      SettingFloat(globals, kBenchPatience, levelState.benchPatienceMultiplier);
}

// Makes one counter slot for each point in the layout. foodCounterSlots owns the slots and
// foodCounters lists the same ones in the same order for everyone else.
void TGameFloor::MakeFoodCounters() {
  std::vector<TVec2> points;
  std::vector<TVec2> standPoints;
  TRestaurantLayout::GetFoodStations(Layout(), points, standPoints);
  // With five slots and two stand points the indexes run 0, 1, 0, 1, 0. Testing for an empty list
  // first avoids a remainder by zero, and the slots then get a default point.
  for (size_t i = 0; i < points.size(); ++i) {
    // Fewer stand points than slots: they are used again from the first.
    const TVec2 stand = standPoints.empty() ? TVec2() : standPoints[i % standPoints.size()];
    const TPoint at = WholePoint(points[i]);
    foodCounterSlots.push_back(std::make_unique<TFoodStation>(at.x, at.y, stand));
    foodCounters.push_back(foodCounterSlots.back().get());
  }
}

// Switches each optional station on or off, so nothing carries over from the level before.
// Dessert, snacks, high chair and mop follow the layout alone; drinks, roses, bench, phone and
// podium also need story mode, so an endless level leaves them off whatever its layout says.
void TGameFloor::SwitchStations(const TiXmlDocument* globals) {
  const TLevelLayout& layout = levelManager->GetLayout();
  const bool story = IsStory();
  dessertStation->SetEnabled(layout.HasDessert());
  snackStations[0]->SetEnabled(layout.HasSnack());
  snackStations[1]->SetEnabled(layout.HasSecondSnack());
  highChair.SetEnabled(layout.HasHighChair());
  mop.SetEnabled(layout.HasMop());
  if (story && layout.HasDrinks()) {
    // The setting is in milliseconds and Configure gets seconds. The fallback is multiplied by
    // 1000 before the common division, so a missing key gives exactly kDefaultRefreshTime.
    drinkStation->Configure(
        true, SettingFloat(globals, kDrinkRefresh, 1000 * kDefaultRefreshTime) / 1000.0f,
        SettingInt(globals, kDrinkMood, 0));
  } else {
    drinkStation->SetEnabled(false);
  }
  if (story && layout.HasRoses()) {
    roseStation->Configure(
        true, SettingFloat(globals, kRoseRefresh, 1000 * kDefaultRefreshTime) / 1000.0f,
        SettingInt(globals, kRoseMood, 0));
  } else {
    roseStation->SetEnabled(false);
  }
  bench.SetEnabled(story && layout.HasBench(), false);
  phone.SetEnabled(story && layout.HasPhone());
  podium.SetEnabled(story && layout.HasPodium());
  phone.SetDutyTime(kPhoneDutyTime);
}

// In story mode the level decides the background and the session's record is brought into line
// with it, written only when it differs. In endless mode the direction is reversed: the recorded
// state is shown and left unchanged. Without a session the scene is not touched.
void TGameFloor::SetBackgroundState() {
  TGameSession* session = Session();
  if (!session) return;
  const str restaurant = session->GetCurrentRestaurant();
  if (!IsStory()) {
    scene.SetBackgroundState(session->GetBackgroundState(restaurant));
    return;
  }
  const int state = levelManager->GetBackgroundState();
  if (state != session->GetBackgroundState(restaurant))
    session->SetBackgroundState(restaurant, state);
  scene.SetBackgroundState(state);
}

// Drops what belongs to one level. The tables stay, since LoadLevel is handed them to replace, and
// pointers to old tables and bar groups remain in the station lists until RebuildStationLists
// runs. Nothing may follow those pointers in between.
void TGameFloor::ClearLevelObjects() {
  bar.reset();
  parties.clear();
  // The line holds plain pointers to parties that the line above has just cleared, so it must be
  // emptied along with them.
  waitingLine.clear();
  // Taken out of stationList while the objects still exist, and before the container that owns
  // them is cleared.
  for (const auto& object : flyingObjects) Remove(stationList, object.get());
  flyingObjects.clear();
  for (const auto& slot : foodCounterSlots) Remove(stationList, slot.get());
  foodCounters.clear();
  foodCounterSlots.clear();
  noiseRings.clear();
}

// Rebuilds both pointer lists from their owners and hands the seating list on. Call it whenever
// tables or bar groups change. The order decides who gets a tap first: with tables A and B and bar
// groups G and H, stationList starts B, A, ticket station and ends G, H, while eatingStations
// reads H, G, B, A.
void TGameFloor::RebuildStationLists() {
  stationList.clear();
  eatingStations.clear();
  stationList.push_back(ticketStation.get());
  for (const auto& table : tables) {
    // Inserting at the front puts later tables first, and all tables ahead of the ticket station.
    stationList.insert(stationList.begin(), table.get());
    eatingStations.insert(eatingStations.begin(), table.get());
  }
  for (IStation* station : std::initializer_list<IStation*>{
           dishCart.get(), drinkStation.get(), roseStation.get(), &podium, dessertStation.get(),
           snackStations[0].get(), snackStations[1].get(), &highChair, &mop, &phone,
           entertainer.get()}) {
    stationList.push_back(station);
  }
  // Flying objects still on the floor stay within reach of a tap.
  for (const auto& object : flyingObjects) {
    if (!object->IsTaken()) stationList.push_back(object.get());
  }
  if (bar) {
    for (const auto& group : bar->GetSeatGroups()) {
      stationList.push_back(group.get());
      eatingStations.insert(eatingStations.begin(), group.get());
    }
  }
  // Passed on last, when the bar's groups have joined the list. Doing this earlier would leave the
  // entertainer and the heroines without them.
  entertainer->SetStations(eatingStations);
  for (TNelo* heroine : heroines) {
    if (heroine) heroine->SetTableList(eatingStations);
  }
}

// Food counters are searched separately because RebuildStationLists does not put them in
// stationList. Returns null for an id that neither list has, for example that of a bar group that
// has since been merged.
IStation* TGameFloor::FindStation(IStation::TStationId id) {
  for (TFoodStation* slot : foodCounters) {
    if (slot->GetStationId() == id) return slot;
  }
  for (IStation* station : stationList) {
    if (station->GetStationId() == id) return station;
  }
  return nullptr;
}

// Finds the station a tap belongs to by trying four groups in turn: flying objects, seating as
// drawn, food counters, then the remaining stations. The first that accepts the tap wins. Both
// output pointers may be null, and they are reset at once, so a miss leaves part 0 and no food
// counter.
IStation* TGameFloor::StationAt(const TPoint& point, ITutorial* tutorial, int* outPart,
                                bool* outFoodCounter) {
  if (outPart) *outPart = 0;
  if (outFoodCounter) *outFoodCounter = false;
  // What is drawn in front there is what the player points at: the tables (their chairs, guests,
  // hearts and bubbles) are drawn over the food counter and the other stations, and a table's
  // areas reach beyond its drawing and over the table behind it. One that does not take the
  // tap now (the tutorial's step waits for another) lets it on to what is drawn behind. A
  // resting flying object lies over all of them.
  for (const auto& object : flyingObjects) {
    if (object->HitTest(currentPlayer, point, tutorial, outPart)) return object.get();
  }
  // The tutorial's check sits inside the callback, so a table that refuses the tap does not end
  // the search among those behind it.
  if (TEatingStation* drawn = SeatingDrawnAt(point, [&](TEatingStation* station) {
        return station->TakesDrawnTap(point, tutorial, outPart);
      }))
    return drawn;
  for (TFoodStation* slot : foodCounters) {
    if (!slot->HitTest(currentPlayer, point, tutorial, outPart)) continue;
    if (outFoodCounter) *outFoodCounter = true;
    return slot;
  }
  // Tables are in this list as well, so a tap that missed their drawn shapes can still reach one
  // through its wider hit area, once the food counters have declined it.
  for (IStation* station : stationList) {
    if (station->HitTest(currentPlayer, point, tutorial, outPart)) return station;
  }
  return nullptr;
}

// Finds the seating visible at a point and asks the callback whether it will do. It looks from
// front to back: the middle of a bar group, then hearts and bubbles, then tables, chairs and
// guests. Returns null when nothing suitable is drawn there.
TEatingStation* TGameFloor::SeatingDrawnAt(const TPoint& point,
                                           const std::function<bool(TEatingStation*)>& takes) {
  // Half a pixel is added to test the middle of the pixel instead of its corner: (10, 20) becomes
  // (10.5, 20.5).
  const FW51::TVec2 centre(static_cast<float>(point.x) + 0.5f, static_cast<float>(point.y) + 0.5f);
  const bool hideNew = HidesNewTables();
  // A bar seat group's middle is its own, though the heads and request bubbles of the guests
  // below rise over it.
  if (bar) {
    if (TEatingStation* group = bar->GroupWithMiddleAt(point); group && takes(group)) return group;
  }
  // The hearts and order bubbles are drawn over everything, in the list's order.
  for (auto station = eatingStations.rbegin(); station != eatingStations.rend(); ++station) {
    if (!(hideNew && (*station)->IsNew()) && (*station)->AreSignsDrawnAt(centre) && takes(*station))
      return *station;
  }
  // The same collecting and sorting that Draw uses, here for the seating alone, so what is hit
  // agrees with what is seen. The list is local and leaves the draw buffer alone.
  std::vector<TSortedObject*> seating;
  AddSeating(seating);
  TSortedObject::SortForDrawing(seating);
  for (auto object = seating.rbegin(); object != seating.rend(); ++object) {
    bool drawn = false;
    if (IStation* station = (*object)->GetStationDrawnAt(centre, &drawn)) {
      TEatingStation* eating = FindEatingStation(station->GetStationId());
      if (eating && takes(eating)) return eating;
      // A station that is drawn here but does not take the tap lets the search go on to what is
      // behind it, unlike plain furniture below.
      continue;
    }
    // Furniture that is no station hides what stands behind it.
    if (drawn) return nullptr;
  }
  return nullptr;
}

// True only in the dark half of the blink while the decor is revealed. In the fade-in it is false,
// so new tables are not held back by it then, although TGame::StationsShown may hide new stations.
bool TGameFloor::HidesNewTables() const {
  return levelPhase == ePhaseDecorReveal && !levelState.perLevel.blink;
}

// Appends the tables, their seat views and the bar's objects without sorting or clearing the list.
// Draw and SeatingDrawnAt both use it, so a hidden new table can be neither seen nor tapped.
// Skipping the table skips its chairs and guests with it.
void TGameFloor::AddSeating(std::vector<TSortedObject*>& out) {
  const bool hideNew = HidesNewTables();
  for (const auto& table : tables) {
    if (hideNew && table->IsNew()) continue;
    out.push_back(table.get());
    table->AddSeatViews(out);
  }
  if (bar) bar->AddFloorObjects(out);
}

// Does nothing if the player has no heroine or the id is no longer on the floor.
void TGameFloor::SendHeroineToStation(int player, IStation::TStationId id, int part) {
  TNelo* heroine = GetHeroine(player);
  IStation* station = FindStation(id);
  if (heroine && station) heroine->QueueStationVisit(station, stationList, part);
}

// Takes ownership of the object and gives it a place to land. A null object is ignored.
void TGameFloor::AddFlyingObject(std::unique_ptr<TFlyingObject> object) {
  if (!object) return;
  // The place is chosen before the object joins the lists. TakenFloor recognises flying objects by
  // their presence in flyingObjects, and this one is not there yet, so its own bounds must not be
  // in stationList either.
  object->SetRestingPoint(OpenFloorNear(*object));
  // The plain pointer is stored first, because the move below leaves the argument empty.
  stationList.push_back(object.get());
  flyingObjects.push_back(std::move(object));
}

// Searches from the object's own resting point with the size of its drawing, and names the object
// so that it does not count as an obstacle to itself.
TVec2 TGameFloor::OpenFloorNear(TFlyingObject& object) {
  const TRect art = object.GetBounds();
  return OpenFloorNear(object.GetRestingPoint(), TPoint(art.right - art.left, art.bottom - art.top),
                       &object);
}

// Moves resting objects that something now covers. It runs after the floor changes, as when a
// party sits down or a table area is released. The taken rectangles can be collected once for the
// loop, because they leave flying objects out; overlaps among those are tested separately.
void TGameFloor::KeepFlyingObjectsClear() {
  if (flyingObjects.empty()) return;
  const std::vector<TRect> taken = TakenFloor();
  for (const auto& object : flyingObjects) {
    if (object->IsTaken()) continue;
    const TRect lying = object->GetRestingBounds();
    const auto over = [&lying](const TRect& rect) { return TRect::Overlap(lying, rect); };
    const bool onOther =
        std::any_of(flyingObjects.begin(), flyingObjects.end(), [&](const auto& other) {
          return other.get() != object.get() && !other->IsTaken() && over(other->GetRestingBounds());
        });
    if (onOther || std::any_of(taken.begin(), taken.end(), over))
      object->SetRestingPoint(OpenFloorNear(*object));
  }
}

// Collects rectangles that may overlap and repeat; callers only ask whether a spot touches one.
// Places that are merely possible, such as spills to come, are included so that an object need not
// move later.
std::vector<TRect> TGameFloor::TakenFloor() {
  // What is drawn on the floor, as the walkers keep off it, and the stations; the room a guest
  // takes over every chair (a seated body reaches a chair's height above its top); the guests
  // seated now as drawn, whose heads rise higher over a low chair, with their request bubbles;
  // where every spill lies once it spills and where every party's hearts and order bubble show,
  // drawn over what lies on the floor; and her figure wherever she stands to use something.
  std::vector<TRect> taken = CollectFloorObstacles();
  for (IStation* station : stationList) {
    // Flying objects are in stationList so that they can be tapped. Counting them here would make
    // an object's own place look taken.
    const bool flying =
        std::any_of(flyingObjects.begin(), flyingObjects.end(),
                    [station](const auto& object) { return object.get() == station; });
    if (!flying) taken.push_back(station->GetBounds());
  }
  if (mop.IsEnabled()) taken.push_back(mop.GetStandingBounds());
  // The bench is not in stationList, so it has to be added on its own.
  if (bench.IsEnabled()) taken.push_back(bench.GetBounds());
  // Her walk there ends on the waypoint of the spot's cell, a few pixels off the spot: both.
  const auto figureAt = [&taken](const TPoint& spot) {
    // Going from the spot to its cell and back gives the point where the walk really ends. kFigure
    // is measured from that point, so adding it gives her whole figure there.
    const TVec2 stop = TPathFinder::WaypointOf(TPathFinder::CellOf(
        TVec2(static_cast<float>(spot.x), static_cast<float>(spot.y))));
    for (const TPoint& at : {spot, TPoint(static_cast<int>(stop.x), static_cast<int>(stop.y))})
      taken.push_back(TRect(at.x + TNelo::kFigure.left, at.y + TNelo::kFigure.top,
                            at.x + TNelo::kFigure.right, at.y + TNelo::kFigure.bottom));
  };
  for (TEatingStation* station : eatingStations) {
    for (int seat = 0; seat < station->GetChairCount(); ++seat) {
      if (const TChair* chair = station->GetChair(seat)) {
        TRect room = chair->GetBounds();
        // Raises the top by the chair's own height: a chair from 400 to 440 takes the room from
        // 360 to 440.
        room.top -= room.bottom - room.top;
        taken.push_back(room);
      }
    }
    if (const TParty* party = station->GetSeatedParty()) {
      for (const auto& member : party->GetMembers()) {
        taken.push_back(member->GetBounds());
        taken.push_back(member->GetRequestBubbleRect());
      }
    }
    taken.push_back(station->GetSpillBounds());
    // Asks for the signs of the full seat range whether or not anyone sits there, so the space is
    // kept for the next party.
    taken.push_back(TEatingStation::SignsBounds(
        station->GetSignsFor(station->GetFirstSeat(), station->GetEndSeat())));
    // Each open side she serves it from and each place she mops its spill from.
    figureAt(station->GetStandPoint());
    for (const TPoint& spot : station->GetStandPoints()) figureAt(spot);
    for (const TPoint& spot : station->GetSpillStandPoints()) figureAt(spot);
  }
  // The bar's groups split and merge: every group it may have.
  if (bar) {
    for (const TBar::TGroupPlaces& places : bar->PlacesOfEveryGroup()) {
      figureAt(places.stand);
      taken.push_back(places.spill);
      taken.push_back(TEatingStation::SignsBounds(places.signs));
    }
  }
  // Only stations in use need room for someone standing at them, whereas the bounds added above
  // come from stationList whether or not a station is enabled.
  for (IStation* station : StationsInUse()) figureAt(station->GetStandPoint());
  for (TFoodStation* slot : foodCounters) figureAt(slot->GetStandPoint());
  return taken;
}

// The ticket station and the dish cart have no switch tested here and are listed in any case; the
// others are added when enabled. The entertainer is left out, as are the food counters, which
// TakenFloor handles itself.
std::vector<IStation*> TGameFloor::StationsInUse() {
  std::vector<IStation*> used = {ticketStation.get(), dishCart.get()};
  const auto add = [&used](IStation* station, bool enabled) {
    if (enabled) used.push_back(station);
  };
  add(drinkStation.get(), drinkStation->IsEnabled());
  add(roseStation.get(), roseStation->IsEnabled());
  add(dessertStation.get(), dessertStation->IsEnabled());
  for (const auto& snack : snackStations) add(snack.get(), snack->IsEnabled());
  add(&highChair, highChair.IsEnabled());
  add(&mop, mop.IsEnabled());
  add(&phone, phone.IsEnabled());
  add(&podium, podium.IsEnabled());
  return used;
}

// Tries whole-cell steps around the wanted point, nearest first, and returns the first spot where
// an object of that size fits. If none does, it returns the wanted point itself, so the result is
// not a promise of free floor.
TVec2 TGameFloor::OpenFloorNear(const TVec2& wanted, const TPoint& size,
                                const TFlyingObject* placed) {
  const std::vector<TRect> taken = TakenFloor();
  // Where the others rest or will.
  std::vector<TRect> others;
  for (const auto& object : flyingObjects) {
    if (object->IsTaken() || object.get() == placed) continue;
    others.push_back(object->GetRestingBounds());
  }
  // Where she walks from her start.
  const std::vector<bool> reached = ReachedFloor();
  const auto open = [&](const TVec2& at, bool besideOthers) {
    const TPoint middle = WholePoint(at);
    // Integer halves keep the rectangle centred, so an odd size loses a pixel: a width of 31 gives
    // 15 on either side, 30 in all.
    const TRect thing(middle.x - size.x / 2, middle.y - size.y / 2, middle.x + size.x / 2,
                      middle.y + size.y / 2);
    // The room is the walkers' grid; the wall's band along the top is no floor, not even at its
    // edge, nor is the guests' way in along the left, from the line's place down to the door.
    if (thing.left < TPathFinder::kLeftStrip.right || thing.top < TPathFinder::kTopBand.bottom ||
        thing.right > TPathFinder::kColumns * TPathFinder::kCellSize ||
        thing.bottom > TPathFinder::kRows * TPathFinder::kCellSize)
      return false;
    // She can walk to it.
    if (!reached.empty() && !reached[static_cast<size_t>(TPathFinder::CellOf(at))]) return false;
    const auto over = [&thing](const TRect& rect) { return TRect::Overlap(thing, rect); };
    return std::none_of(taken.begin(), taken.end(), over) &&
           !(besideOthers && std::any_of(others.begin(), others.end(), over));
  };
  // The grid's offsets that reach every cell of the room from any other, nearest first (ties:
  // upper, then left, first), made once.
  static const std::vector<TPoint> offsets = [] {
    std::vector<TPoint> all;
    for (int dy = -TPathFinder::kRows; dy <= TPathFinder::kRows; ++dy) {
      for (int dx = -TPathFinder::kColumns; dx <= TPathFinder::kColumns; ++dx)
        all.emplace_back(dx * TPathFinder::kCellSize, dy * TPathFinder::kCellSize);
    }
    // The squared distance orders the offsets as the distance would, without a root. Offset (0, 0)
    // comes first, so an open wanted point is kept. With a cell of size c, the next four are (0,
    // -c), (-c, 0), (c, 0) and (0, c), because a stable sort keeps the order in which equals were
    // made.
    std::stable_sort(all.begin(), all.end(), [](const TPoint& a, const TPoint& b) {
      return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
    });
    return all;
  }();
  // Beside the others where the floor has room; on a floor full of them, over another rather
  // than on the furniture.
  for (const bool besideOthers : {true, false}) {
    for (const TPoint& offset : offsets) {
      const TVec2 at(wanted.x + static_cast<float>(offset.x),
                     wanted.y + static_cast<float>(offset.y));
      if (open(at, besideOthers)) return at;
    }
  }
  return wanted;
}

// The entry in stationList goes before erase_if destroys the object, so no pointer to it is left
// behind. The callback changes stationList, not the container being erased from.
void TGameFloor::RemoveTakenFlyingObjects() {
  std::erase_if(flyingObjects, [this](const std::unique_ptr<TFlyingObject>& object) {
    if (!object->IsTaken()) return false;
    Remove(stationList, object.get());
    return true;
  });
}

// Reports the first party standing in line, passing over those on the bench, at a table or being
// dragged. If that party's bounds are empty the answer is false, and no later party is tried.
bool TGameFloor::FindGuestsInLine(FW51::TRect& out) const {
  for (const TParty* party : waitingLine) {
    if (party->GetState() != eWaiting || party->IsOnBench() || party->IsAtTable() ||
        party == draggedParty)
      continue;
    out = party->GetBounds();
    return out.left < out.right && out.top < out.bottom;
  }
  return false;
}

// The area joins the table with the place of its hearts, whether or not a party is seated. An
// unknown table id returns false and leaves the output as it was.
bool TGameFloor::FindTableTarget(int tableId, FW51::TRect& out) const {
  for (TEatingStation* station : eatingStations) {
    if (station->GetTableId() != tableId) continue;
    out = FW51::TRect::Union(station->GetBounds(),
                             TParty::GetHeartsBounds(station->GetHeartPoint(), false));
    return true;
  }
  return false;
}

// Gathers the areas that should stay readable: the hearts' place at each table even when empty,
// the hearts of the parties themselves, and the full bounds of those in line. Entries may overlap.
std::vector<FW51::TRect> TGameFloor::GetSignAreas() const {
  std::vector<FW51::TRect> areas;
  for (const TEatingStation* station : eatingStations)
    areas.push_back(TParty::GetHeartsBounds(station->GetHeartPoint(), false));
  for (const auto& party : parties) areas.push_back(party->GetHeartsBounds());
  for (const TParty* party : waitingLine) areas.push_back(party->GetBounds());
  return areas;
}

// An empty rectangle stands for no window or a closed one, so the caller needs no separate flag.
FW51::TRect TGameFloor::GetOpenCookingWindowRect() {
  const TCookingGestureWindow* window = oven.GetWindow();
  return window && window->IsOpen() ? window->GetGlobalRect() : FW51::TRect();
}

bool TGameFloor::FindCookButton(FW51::TRect& out) { return oven.FindToggleButton(out); }

// Looks in the waiting line only, so a party that has been seated already gives null. SeatParty
// relies on this to ignore a repeated request.
TParty* TGameFloor::FindWaitingParty(int partyId) const {
  const auto found =
      std::find_if(waitingLine.begin(), waitingLine.end(),
                   [partyId](const TParty* p) { return p->GetPartyId() == partyId; });
  return found == waitingLine.end() ? nullptr : *found;
}

TEatingStation* TGameFloor::FindEatingStation(IStation::TStationId id) const {
  const auto found =
      std::find_if(eatingStations.begin(), eatingStations.end(),
                   [id](const TEatingStation* station) { return station->GetStationId() == id; });
  return found == eatingStations.end() ? nullptr : *found;
}

// Moves a party from the line to a table. It checks only that both can still be found, so the
// rules of CanSeatParty have to be applied by the caller. If either is gone, the line is merely
// laid out again.
void TGameFloor::SeatParty(int player, int partyId, IStation::TStationId tableId, int seat) {
  TEatingStation* station = FindEatingStation(tableId);
  TParty* party = FindWaitingParty(partyId);
  if (station && party) {
    // Ending the drag first clears the table's hover party and puts the dragged one back, so the
    // party is not held and seated at once.
    if (party == draggedParty) {
      CancelDrag();
      draggedParty = nullptr;
    }
    // Out of the line before it is laid out again below, so the parties behind it move up.
    Remove(waitingLine, party);
    // A party dropped on a table from the bench gets up: the bench is free for the next one.
    party->LeaveBench(&bench);
    party->SeatAtTable(seat, station, false);
    // A tourist asks for a photo only when a heroine has a camera to take it with.
    party->SetCameraAtHand(std::any_of(heroines.begin(), heroines.end(), [](const TNelo* nelo) {
      return nelo && nelo->HasCamera();
    }));
    if (tutorial) {
      tutorial->OnEvent(eTutorialPartyPickedUp, -1);
      // One seating is reported as all three events in their order, each with the table's id,
      // after the pick-up event.
      for (const int event : kSeatedEvents) tutorial->OnEvent(event, station->GetTableId());
    }
    station->SeatParty(player, party, scoreManager.get());
    party->SetState(eDeciding);
    if (seatSound) seatSound->Play(false, 0);
    if (bar) {
      // Seating guests at the bar can divide its free seats into other groups. The lists hold
      // pointers to those groups and must be rebuilt straight away, before anything below walks
      // them.
      bar->SplitFreeSeats(station);
      RebuildStationLists();
    }
    // The walking floor is brought up to date first, because the search for open spots asks which
    // floor can be reached.
    UpdateWalkingFloor();
    KeepFlyingObjectsClear();
  }
  LayoutWaitingLine();
}

// Refuses a missing, occupied or dirty table, then one that is too small or not allowed by the
// tutorial. With checkCapacity false the size is not considered, though a couple still needs a
// place whose seats run from 0 to 2.
bool TGameFloor::CanSeatParty(const TParty* party, const TEatingStation* station,
                              bool checkCapacity) const {
  if (!party || !station || station->GetSeatedParty() || station->IsDirty()) return false;
  if (checkCapacity && station->GetSeatCount() < party->GetMemberCount()) return false;
  if (tutorial && !tutorial->AllowsTable(station->GetTableId())) return false;
  return !party->IsCouple() || (station->GetFirstSeat() == 0 && station->GetEndSeat() == 2);
}

// Ends a drag and returns the party to where it was picked up. The table's hover party is cleared
// before the pointer is dropped, or the table would go on showing the party. It may be called with
// nothing dragged; the tutorial is then still told and the drag state still set to 0.
void TGameFloor::CancelDrag(bool refused) {
  if (hoverTable) {
    hoverTable->SetHoverParty(nullptr);
    hoverTable = nullptr;
  }
  if (draggedParty) {
    if (draggedFromBench) {
      draggedParty->SitOnBench(&bench, 0, 1.0f);
    } else {
      draggedParty->LeaveBench(&bench);
      // dragHomePoint may have changed since the pick-up: LayoutWaitingLine updates it when the
      // line moves during a drag.
      draggedParty->PlaceInLine(dragHomePoint, true);
    }
  }
  draggedParty = nullptr;
  hoverTable = nullptr;
  // A refused drop is reported as such, while any other cancelling takes the tutorial back to its
  // seating step.
  if (tutorial && refused) {
    tutorial->RefuseTable();
  } else if (tutorial) {
    tutorial->StepBack(eTutorialPartySeated);
  }
  dragState = 0;
}

// Gives each standing party its place, starting from the layout's queue point. Parties on the
// bench take no place, so they leave no gap.
void TGameFloor::LayoutWaitingLine() {
  TPoint point = WholePoint(TRestaurantLayout::GetStationPos(Layout(), eQueue));
  TPoint spacing = WholePoint(TRestaurantLayout::GetQueueSpacing(Layout()));
  // A line too long for its room closes up, so that its last party still stands at the top.
  const auto standing = std::count_if(waitingLine.begin(), waitingLine.end(),
                                      [](const TParty* party) { return !party->IsOnBench(); });
  // Closing up needs at least two standing parties, which also keeps the division below from
  // dividing by zero, and a line that runs upwards.
  if (float top = 0;
      standing > 1 && spacing.y < 0 && TRestaurantLayout::GetQueueTop(Layout(), &top)) {
    // With the line starting at 600, its top at 300 and four parties standing, the step is (300 -
    // 600) / 3 = -100. A layout spacing of -120 becomes -100, and the last party stands at 300.
    const int closest = (static_cast<int>(top) - point.y) / static_cast<int>(standing - 1);
    // The larger of two negative steps is the shorter one, so this can close the line up but not
    // stretch it: -50 stays -50 against -100. Capping at 0 keeps the line from turning downwards
    // when the top lies below its start.
    spacing.y = std::max(spacing.y, std::min(closest, 0));
  }
  for (TParty* party : waitingLine) {
    if (party->IsOnBench()) continue;
    if (dragState == 1 && party == draggedParty) {
      // The dragged party stays under the pointer, but its place is counted and remembered, so the
      // others do not close the gap while it is held.
      dragHomePoint = point;
    } else {
      party->PlaceInLine(point, false);
    }
    point.x += spacing.x;
    point.y += spacing.y;
  }
}

// Both arguments serve only as a check that there is something to release. The walking floor is
// renewed before the objects are moved, as in SeatParty.
void TGameFloor::ReleaseTableArea(const TParty* party, TEatingStation* table) {
  if (!party || !table) return;
  UpdateWalkingFloor();
  KeepFlyingObjectsClear();
}

// Advances everything in a fixed order, heroines first. Of the parties, those in the waiting line
// are advanced here; the tables and the flying objects are not.
void TGameFloor::Tick() {
  for (TNelo* heroine : heroines) {
    if (heroine) heroine->Tick();
  }
  for (TParty* party : waitingLine) party->Tick(false);
  bench.Tick();
  if (bar) bar->Tick();
  dishCart->Tick();
  ticketStation->Tick();
  for (TFoodStation* slot : foodCounters) slot->Tick();
  phone.Tick();
  podium.Tick();
  entertainer->Tick();
  busBoy->Tick();
  drinkServer->Tick();
  hostess->Tick();
  granny.Tick();
  oven.Tick();
  for (const auto& ring : noiseRings) ring->Tick();
  mime->Advance();
}
