#pragma once
// The model of one restaurant floor while a level is played: the score keeper, the restaurant
// scene, the level manager, the parties and the waiting line with its bench, the tables and the
// bar, every station, the heroine and the helpers, the tutorial, the scenery animator and the
// floor effects. The game window makes one floor when it opens (just after the station ids
// start again from 0, so the fixed stations get ids 0-11) and resets it at every level start.
// The floor seeds the cosmetic generator and ends each simulation step with its animation tick,
// which moves every floor object's sprites on to the game clock. Commands name stations and
// parties by id. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"
#include "game/sim/granny.h"
#include "game/sim/level_manager.h"
#include "game/sim/noise_ring.h"
#include "game/sim/restaurant_scene.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/oven.h"
#include "game/stations/phone_station.h"
#include "game/stations/podium.h"
#include "game/stations/station.h"
#include "game/stations/waiting_bench.h"

namespace FW51 {
class TAnimatedSprite;
class TSound;
class TTextGraphic;
class TTexture;
}  // namespace FW51

class TiXmlDocument;
class ITutorial;
class TBar;
class TBusBoy;
class TCoinJar;
class TDessertStation;
class TDishCart;
class TDrinkServer;
class TDrinkStation;
class TEatingStation;
class TEntertainer;
class TFloorDrawList;
class TFlyingObject;
class TFoodStation;
class THostess;
class TNelo;
class TParty;
class TRoseStation;
class TScoreManager;
class TSnackStation;
class TTicketStation;

// Per-level values of the floor and the game window.
struct TFloorLevelState {
  // The game window's values of the level being played, zeroed at every level start.
  struct TPerLevel {
    float phaseTimer = 0;
    float museumTimer = 0;
    float goalTimer = 0;
    float expertTimer = 0;
    float levelTimeFraction = 0;
    // Seconds the restaurant has stood empty after the schedule's last group.
    float closingTimer = 0;
    bool shaking = false;
    bool blink = false;
  };

  TPerLevel perLevel;
  // Set by "RestartLevel", cleared when play begins.
  bool restart = false;
  // The game window's count of levels played.
  int levelsPlayed = 0;
  // The platform's milliseconds when the intro or the level's end last opened.
  std::uint32_t platformTimeMs = 0;
  // Which of the drink, rose, dessert, first and second snack, high-chair and mop stations, the
  // bench, the phone and the podium the level left last had, and its background state.
  std::array<bool, 10> previousStations{};
  int previousDecorState = 0;

  bool shakeOn = false;
  float shakeCountdown = 0;
  float shakeFrequency = 0;
  float shakeLength = 0;
  float shakeSpill = 0;
  FW51::TVec2 closedSignPoint;
  // Seconds.
  float closingTime = 10.0f;
  int benchHeartBoost = 0;
  float benchPatienceMultiplier = 1.0f;
  float benchUpgradeMultiplier = 1.0f;
  int tableUpgradeCopy = 0;
};

class TGameFloor {
 public:
  static constexpr const char* kSeatSound = "audio/sfx/sfx_seat_people_snd?group=0";
  static constexpr const char* kMimeArt = "people/mime/mime";
  static constexpr const char* kClosedSignLabel = "game.closed_sign";
  static constexpr const char* kClosedSignFont = "assets/fonts/vagrounded.mvec";
  static constexpr int kClosedSignWidth = 74;
  static constexpr int kClosedSignHeight = 72;
  static constexpr int kClosedSignSize = 20;
  static constexpr int kClosedSignGermanSize = 13;
  static constexpr float kDefaultClosingTime = 10.0f;
  static constexpr float kDefaultRefreshTime = 10.0f;
  static constexpr float kPhoneDutyTime = 60.0f;
  // Helpers keep this far from tables in their path grids; the heroine none.
  static constexpr int kHeroineMargin = 0;

  // The globals document (may be null) gives the floor's settings and those of its people.
  explicit TGameFloor(const TiXmlDocument* globals);
  ~TGameFloor();
  TGameFloor(const TGameFloor&) = delete;
  TGameFloor& operator=(const TGameFloor&) = delete;

  // Prepares the floor for the level the session names: the level's tables, a fresh line and
  // food counter, every station reset and switched on or off by the layout's marks.
  void ResetForLevel(const TiXmlDocument* globals);
  // Deletes the bar, every party, the line, the flying objects, food counters and noise rings.
  void ClearLevelObjects();
  // The station list in hit-test order (tables last to first ahead of the ticket station, then
  // the other stations and the bar's seat groups) and the eating stations (bar seat groups,
  // then tables last to first).
  void RebuildStationLists();
  // Every walker's path grid anew from what stands on the floor, the tables' upgrade looks and
  // the tables' stand spots; the heroines forget the stations they stand at.
  void RebuildPathGrids();
  // After a party sat down or left: every walker's path grid from what stands on the floor now,
  // and the tables' stand spots again.
  void UpdateWalkingFloor();
  // The islands on the floor as drawn, where no walker's feet may go: each table with its
  // chairs, seated guests and shadow (TEatingStation::GetIsland), the bar with its stools and
  // guests, and each station she may be sent to that stands on the floor.
  std::vector<FW51::TRect> CollectFloorObstacles();
  // A food-counter slot of the id first, else the station list's; null for none.
  IStation* FindStation(IStation::TStationId id);
  // The station a tap at the point goes to, and the part of it tapped (outPart may be null): a
  // resting flying object, drawn over everything; where tables or bar seat groups are drawn (their
  // chairs, guests, hearts and order bubbles), the one drawn in front there that takes the tap, a
  // refusing one letting it on to the one drawn behind; then a food-counter slot that takes it;
  // then the first of the station list whose areas take it. Null for none. outFoodCounter, when
  // given, tells a food-counter slot.
  IStation* StationAt(const FW51::TPoint& point, ITutorial* tutorial, int* outPart,
                      bool* outFoodCounter = nullptr);
  // The first, from the front, of the tables and bar seat groups drawn at the point for which
  // takes answers true; null when none does, or when the bar's counter is drawn in front of
  // those left.
  TEatingStation* SeatingDrawnAt(const FW51::TPoint& point,
                                 const std::function<bool(TEatingStation*)>& takes);
  // New tables are hidden while the decor reveal blinks.
  bool HidesNewTables() const;
  // The tables and the bar, each followed by the seat views of its chairs, in the order the
  // floor draws them before sorting its draw buffer by key.
  void AddSeating(std::vector<TSortedObject*>& out);
  // The player's heroine queues a visit of the station; nothing for an unknown id or player.
  void SendHeroineToStation(int player, IStation::TStationId id, int part);
  // Seats the waiting party at the eating station of that station id from the seat; with either
  // missing only the line is laid out again.
  void SeatParty(int player, int partyId, IStation::TStationId tableId, int seat);
  // The station is free and clean, holds the party (when checked), the tutorial allows it, and
  // lovebirds get exactly seats 0 to 2.
  bool CanSeatParty(const TParty* party, const TEatingStation* station, bool checkCapacity) const;
  // Ends a drag: the hover ends, the party goes back to its place in line or on the bench, and
  // the tutorial steps back from a step waiting for a seating. With refused set, the drop was on
  // a table the tutorial's current step does not allow: that step stays and says so.
  void CancelDrag(bool refused = false);
  // Places the line from the layout's "queue" point; a party on the bench takes no slot, the
  // dragged party's slot stays free.
  void LayoutWaitingLine();
  // The party left the table: the walkers' grids and the stand spots without its guests.
  void ReleaseTableArea(const TParty* party, TEatingStation* table);
  // Ends a simulation step: every floor object's sprites move on to the game clock.
  void Tick();

  // What the tutorial's arrows point at and leave in view, in screen pixels, so that the overlay
  // need not know the floor's people and stations.
  // The party that stands first in line to be picked up (not on the bench, not at a table, not
  // dragged): its figure; false when none stands there.
  bool FindGuestsInLine(FW51::TRect& out) const;
  // The table of that table id with the place of its party's hearts; false for no such table.
  bool FindTableTarget(int tableId, FW51::TRect& out) const;
  // The signs an arrow must not cover: every table's place for its party's hearts, every
  // party's hearts, the guests waiting in line.
  std::vector<FW51::TRect> GetSignAreas() const;
  // The cooking window on the screen while it is open; an empty rectangle otherwise.
  FW51::TRect GetOpenCookingWindowRect();
  // The cooking window's toggle button on the screen while it shows; false otherwise.
  bool FindCookButton(FW51::TRect& out);

  // The party of the id in the waiting line, or null.
  TParty* FindWaitingParty(int partyId) const;
  // The eating station of the station id, or null.
  TEatingStation* FindEatingStation(IStation::TStationId id) const;

  TScoreManager* GetScoreManager() const { return scoreManager.get(); }
  TRestaurantScene& GetScene() { return scene; }
  TLevelManager* GetLevelManager() const { return levelManager.get(); }
  ITutorial* GetTutorial() const { return tutorial.get(); }
  TNelo* GetHeroine(int player) const;
  const std::array<TNelo*, 2>& GetHeroines() const { return heroines; }
  TPartyList& GetParties() { return parties; }
  const TPartyList& GetParties() const { return parties; }
  TWaitingLine& GetWaitingLine() { return waitingLine; }
  TTableList& GetTables() { return tables; }
  const TTableList& GetTables() const { return tables; }
  TBar* GetBar() const { return bar.get(); }
  // The owner of the bar, for what builds or deletes it (the level manager's layouts).
  std::unique_ptr<TBar>& GetOwnedBar() { return bar; }
  const std::vector<IStation*>& GetStationList() const { return stationList; }
  const std::vector<TEatingStation*>& GetEatingStations() const { return eatingStations; }
  const std::vector<TFoodStation*>& GetFoodCounters() const { return foodCounters; }
  TOven& GetOven() { return oven; }
  TWaitingBench& GetBench() { return bench; }
  THighChairStation& GetHighChairStation() { return highChair; }
  TMopStation& GetMopStation() { return mop; }
  TPhoneStation& GetPhoneStation() { return phone; }
  TPodium& GetPodium() { return podium; }
  TGranny& GetGranny() { return granny; }
  TDishCart* GetDishCart() const { return dishCart.get(); }
  TTicketStation* GetTicketStation() const { return ticketStation.get(); }
  TDessertStation* GetDessertStation() const { return dessertStation.get(); }
  TDrinkStation* GetDrinkStation() const { return drinkStation.get(); }
  TRoseStation* GetRoseStation() const { return roseStation.get(); }
  TSnackStation* GetSnackStation(int variant) const { return snackStations[variant].get(); }
  TEntertainer* GetEntertainer() const { return entertainer.get(); }
  TBusBoy* GetBusBoy() const { return busBoy.get(); }
  TDrinkServer* GetDrinkServer() const { return drinkServer.get(); }
  THostess* GetHostess() const { return hostess.get(); }
  const std::vector<std::unique_ptr<TFlyingObject>>& GetFlyingObjects() const {
    return flyingObjects;
  }
  // The floor keeps the flying object, and taps reach it through the station list. It comes to
  // rest on the open floor nearest its own resting point.
  void AddFlyingObject(std::unique_ptr<TFlyingObject> object);
  // The point nearest the wanted one, on a grid of path cells around it, where a thing of the
  // size (centred there) lies on the open floor: inside the room, wholly below the wall's band
  // along the top and right of the guests' way in (the left strip, down to the door), clear of
  // the tables, their chairs, the room a guest takes over every chair, the seated guests and
  // their request bubbles, the bar, the bench and the stations on the floor, the place of every
  // table's spill, of every party's hearts and order bubble (the bar's for every group it may
  // have), and her figure at every place she stands to use something (each table's and bar
  // group's, each station's of the day, the dish cart's stop, the counter's), and with its middle
  // on a place the heroine reaches from her start, so that she can walk to it and pick it up.
  // Clear of the other flying objects too while the floor has such a point; else over one of
  // them. The wanted
  // point itself only on a floor with no open place at all. placed, when given, is the flying
  // object to be placed, whose own resting place is no obstacle.
  FW51::TVec2 OpenFloorNear(const FW51::TVec2& wanted, const FW51::TPoint& size,
                            const TFlyingObject* placed = nullptr);
  // Where the flying object rests: the open floor nearest its own resting point.
  FW51::TVec2 OpenFloorNear(TFlyingObject& object);
  // A party sat down or left: a flying object lying (or coming to lie) on what it must keep
  // clear of now (a guest, the place she now stands to serve a table, another flying object)
  // moves aside to the open floor.
  void KeepFlyingObjectsClear();
  // Those the heroine has taken leave the station list and are deleted.
  void RemoveTakenFlyingObjects();
  TNoiseRingList& GetNoiseRings() { return noiseRings; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetMime() const { return mime; }
  const std::shared_ptr<FW51::TTexture>& GetClosedSignArt() const { return closedSignArt; }
  FW51::TTextGraphic* GetClosedSignText() const { return closedSignText.get(); }
  const std::shared_ptr<FW51::TSound>& GetSeatSound() const { return seatSound; }
  TFloorLevelState& GetLevelState() { return levelState; }
  std::vector<TSortedObject*>& GetDrawBuffer() { return drawBuffer; }

  // Drag state of the game window's touch handling.
  int GetDragState() const { return dragState; }
  void SetDragState(int state) { dragState = state; }
  TParty* GetDraggedParty() const { return draggedParty; }
  void SetDraggedParty(TParty* party, bool fromBench, const FW51::TPoint& homePoint) {
    draggedParty = party;
    draggedFromBench = fromBench;
    dragHomePoint = homePoint;
  }
  const FW51::TPoint& GetDragHomePoint() const { return dragHomePoint; }
  bool IsDraggedFromBench() const { return draggedFromBench; }
  TEatingStation* GetHoverTable() const { return hoverTable; }
  void SetHoverTable(TEatingStation* table) { hoverTable = table; }
  FW51::TPoint& GetLastDragPoint() { return lastDragPoint; }
  FW51::TPoint& GetGrabOffset() { return grabOffset; }
  int GetLevelPhase() const { return levelPhase; }
  void SetLevelPhase(int phase) { levelPhase = phase; }
  std::uint32_t GetLastClockTime() const { return lastClockTime; }
  void SetLastClockTime(std::uint32_t time) { lastClockTime = time; }
  int GetCurrentPlayer() const { return currentPlayer; }
  // The game window's per-frame draw list, handed to new tables; the window keeps it alive.
  void SetDrawList(TFloorDrawList* list) { drawList = list; }
  TCoinJar* GetCoinJar() const { return coinJar; }
  void SetCoinJar(TCoinJar* jar) { coinJar = jar; }

 private:
  void ReadLevelGlobals(const TiXmlDocument* globals);
  void MakeFoodCounters();
  void SwitchStations(const TiXmlDocument* globals);
  void SetBackgroundState();
  // Where the heroine stands at each table: a spot on each open side (behind, left end, right
  // end, in front), outside every island, on the floor she reaches, her figure in no chair, clear
  // of the other tables and the bar and, in front, leaving the cloth in sight; where no side is
  // open, the side her walk from the kitchen reaches first. And where she mops its spill: in
  // front of it or beside it, the nearest of them by her walk. At the bar, right of its island.
  void PlaceStandSpots();
  // What a thing lying on the floor keeps clear of (see OpenFloorNear).
  std::vector<FW51::TRect> TakenFloor();
  // The stations the heroine may use today: those of the day's layout.
  std::vector<IStation*> StationsInUse();
  // What stands on the floor of the stations she may be sent to, below the kitchen's wall.
  std::vector<FW51::TRect> StationIslands();
  // The bar's island: its counter, stools and seated guests; empty without a bar.
  FW51::TRect BarIsland() const;
  // The first heroine of the floor; null without one.
  TNelo* FirstHeroine() const;
  // The path cells the first heroine reaches from her start as the floor stands now, one flag
  // a cell; empty without a heroine.
  std::vector<bool> ReachedFloor() const;
  bool IsStory() const;

  std::unique_ptr<TScoreManager> scoreManager;
  int dragState = 0;
  TRestaurantScene scene;
  FW51::TPoint lastDragPoint;
  int levelPhase = 0;
  TPartyList parties;
  TWaitingLine waitingLine;
  TTableList tables;
  std::array<std::unique_ptr<TNelo>, 2> heroineSlots;
  // The slots as plain pointers, which the phone and the tables are handed.
  std::array<TNelo*, 2> heroines{};
  std::unique_ptr<TTicketStation> ticketStation;
  std::unique_ptr<TDrinkStation> drinkStation;
  std::unique_ptr<TRoseStation> roseStation;
  std::unique_ptr<TDessertStation> dessertStation;
  std::array<std::unique_ptr<TSnackStation>, 2> snackStations;
  // Embedded stations take the first station ids in this order.
  THighChairStation highChair;
  TMopStation mop;
  TWaitingBench bench;
  TPhoneStation phone;
  TPodium podium;
  TGranny granny;
  std::unique_ptr<TDishCart> dishCart;
  TCoinJar* coinJar = nullptr;
  std::unique_ptr<ITutorial> tutorial;
  std::uint32_t lastClockTime = 0;
  std::unique_ptr<TLevelManager> levelManager;
  std::vector<IStation*> stationList;
  std::vector<TEatingStation*> eatingStations;
  TOven oven;
  std::vector<std::unique_ptr<TFoodStation>> foodCounterSlots;
  // The slots as plain pointers, which the heroine, the oven and the ticket station are handed.
  std::vector<TFoodStation*> foodCounters;
  std::vector<std::unique_ptr<TFlyingObject>> flyingObjects;
  std::vector<TSortedObject*> drawBuffer;
  std::shared_ptr<FW51::TSound> seatSound;
  std::unique_ptr<TBusBoy> busBoy;
  std::unique_ptr<TEntertainer> entertainer;
  std::unique_ptr<THostess> hostess;
  std::unique_ptr<TDrinkServer> drinkServer;
  std::shared_ptr<FW51::TAnimatedSprite> mime;
  std::unique_ptr<TBar> bar;
  int currentPlayer = 0;
  std::shared_ptr<FW51::TTexture> closedSignArt;
  std::unique_ptr<FW51::TTextGraphic> closedSignText;
  TNoiseRingList noiseRings;
  FW51::TPoint dragHomePoint;
  FW51::TPoint grabOffset;
  bool draggedFromBench = false;
  TParty* draggedParty = nullptr;
  TEatingStation* hoverTable = nullptr;
  TFloorDrawList* drawList = nullptr;
  TFloorLevelState levelState;
};
