#pragma once
// Test support of the play tests: the road player, which plays the running game as a person
// does, through pointer gestures at screen points only. It looks at what the game has just drawn
// (the windows, the floor's parties, tables and stations, the tickets, the cooking window, the
// tutorial's step) and decides what to do next: seat a waiting party at the smallest free table
// that takes it, follow the tutorial (its OK button, two tickets of one dish combined, the
// cooking done by hand), put tickets of one dish together, send the heroine where she is wanted
// (see Wanted) and, with nothing else to do, cook a dish with a spice by hand; in endless mode it
// shops. Each decision becomes a gesture aimed as a person aims, at what is drawn: a tap on the
// middle of the station's picture (a table's cloth), a party picked up at its body and dropped
// on the middle of its table's cloth (or on a chair, where colours matter), a ticket dragged
// onto another, a button tapped on its rectangle, and the cooking window's strokes that its
// recogniser turns into the gestures the current step wants. Where the press goes is the
// game's own hit test's: where something else is drawn over the aim, it goes there. Where
// the pointer events go is the caller's: the desktop's mouse in a run of the program, a touch
// of the mouse's id through the game's event entry in a harness.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/rect.h"
#include "game/screens/mouse_cursor.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/carried_item.h"
#include "game/stations/cooking_gesture.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/oven.h"
#include "game/stations/phone_station.h"
#include "game/stations/podium.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/screen_run_test_support.h"
#include "windows/button.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace road_test {

using FW51::TPoint;
using FW51::TRect;
using screen_run::EPointer;

using screen_run::TPointer;

// Frames between two events of one gesture.
inline constexpr int kGestureFrames = TPointer::kStepFrames;
// Frames between two looks of the player: a tenth of a second.
inline constexpr int kLookFrames = 5;
// Frames a person rests between two things done at the game: a second and a half, give or take
// half a second.
inline constexpr int kPersonPaceFrames = 75;
inline constexpr int kPersonPaceSpreadFrames = 25;
// Frames a person new to the game rests before each thing it does: three seconds, give or take
// one.
inline constexpr int kNovicePaceFrames = 150;
inline constexpr int kNovicePaceSpreadFrames = 50;

// How the player decides what to do next.
enum class EStyle {
  // As one who knows the game: the line's parties to the smallest free table that takes them,
  // their colours matched where it can, like actions chained, tickets of one dish put together,
  // the unhappiest party served first.
  kPlanner,
  // As a person the first time: each party to the first free table big enough (nearest the
  // line's head), dropped on the table's middle (colours matched only where the day demands
  // it), every need served in the order it was noticed, one at a time, what she carries first.
  kFirstTime,
};

// The shown button of that name under the window (its whole tree): it and its parents visible
// and enabled, its modal window reached; null otherwise.
FW51::TButton* ShownButton(FW51::TWindow* window, const char* name);

// The shown buttons under the window, which take a touch before the floor does.
void CollectShownButtons(FW51::TWindow* window, std::vector<TRect>& out);

// A point of the area that the test takes, on a grid of 6 pixels, the one nearest the area's
// middle first; none when no point of the grid is taken or the area is empty.
std::optional<TPoint> FindPoint(const TRect& area, const std::function<bool(const TPoint&)>& takes);

// The player's own generators, one a stream: each seeded through std::seed_seq from the run's
// seed, the stream's number and which run of the seed it is (a day of the climb), so none of
// them gives the numbers of the game's generators seeded with the same seed (MT19937's reference
// seeding), nor those of another stream or of another day on the same seed.
enum class EPlayerStream : std::uint32_t { kDrops = 1, kTaps = 2, kNotices = 3, kRests = 4 };
std::mt19937 PlayerStream(std::uint32_t seed, EPlayerStream stream, std::uint32_t run = 0);

// A person's slips, each drawn from the player's own streams of the run's seed: one drag of a
// party in six lands on the table next to the one meant or back in line, as often one as the
// other; one tap on a table in ten goes to the table next to it; each need is noticed one to
// three seconds after it shows. The rates are of the drags and taps that can slip (a drag with
// a table next to the one meant or a point to let go at on the way, a tap with another table
// that takes a tap): only such a one uses up its draw, so that the slips made are one in six
// and one in ten of them. A drag's and a tap's draw is made once the one before was made, a
// need's delay once it shows, so the slips of a seed are the same however often the player
// looks.
class TSlips {
 public:
  enum class EDrop { kMeant, kNeighbour, kBackInLine };
  static constexpr int kDropOneIn = 6;
  static constexpr int kTapOneIn = 10;
  // Frames from a need showing to its being noticed, at least and at most.
  static constexpr int kNoticeFrames[2] = {50, 150};

  explicit TSlips(std::uint32_t seed, std::uint32_t run = 0);
  // Where the next drag lands, given the slips it can make: a drawn slip goes the way drawn
  // where it can, else the other way; a drag that can make neither goes where meant.
  EDrop NextDrop(bool toNeighbour, bool backInLine) const;
  // Whether the next tap on a table that can slip goes to another table.
  bool NextTapSlips() const { return tapSlips; }
  // The drag or tap was made: where it could slip, its draw is used up and the next one drawn.
  void DropMade(bool couldSlip);
  void TapMade(bool couldSlip);
  // Frames from a need showing to its being noticed, drawn anew for each need.
  int NoticeDelay();

 private:
  std::mt19937 drops;
  std::mt19937 taps;
  std::mt19937 notices;
  // Of 2 x kDropOneIn: 0 slips onto the neighbour, 1 back in line, the others not.
  std::uint32_t dropRoll = 0;
  bool tapSlips = false;
};

struct TPlayerOptions {
  // Press "skiptutorial" once, as soon as it shows, and play on.
  bool skipTutorial = false;
  // Frames the player rests after each thing it does (the gesture, and the heroine's walk and
  // work it set off) before it looks for the next; 0 acts at once, and while the heroine walks.
  int paceFrames = 0;
  // Each rest is paceFrames give or take up to this many, drawn from the player's own stream of
  // the seed (EPlayerStream::kRests).
  int paceSpreadFrames = 0;
  // The run's seed, and which run of it this is (the climb's day): the rests and the slips are
  // drawn from the player's own streams of them (PlayerStream).
  std::uint32_t seed = 0;
  std::uint32_t run = 0;
  EStyle style = EStyle::kPlanner;
  // Slips as a person does (TSlips); a first-time person's only.
  bool slips = false;
  // Charge the podium while the line loses heart (the day lasts longer, since fewer leave).
  bool usePodium = true;
};

// What the player does next: a stroke of the pointer (a press at the first point, moves to the
// others, the release at the last; a single point held for the frames given) and what it counts
// as once made.
struct TGesture {
  std::vector<TPoint> path;
  int holdFrames = kGestureFrames;
  std::function<void()> made;
  // The game gives the press to something other than what the player aimed at.
  bool missesAim = false;
};

class TRoadPlayer {
 public:
  explicit TRoadPlayer(TPointer& pointer, TPlayerOptions options = {});

  // The game window's level as it stands now. With the frame just drawn (seen), the gesture for
  // the next thing to do is queued; otherwise nothing is done, and the answer says whether the
  // player wants to see this frame to act on it.
  bool Look(TGame& game, int frame, bool seen);

  int GetSeatings() const;
  int GetStationTaps() const;
  int GetOkPresses() const;
  int GetSkipPresses() const;
  int GetTicketsCombined() const;
  int GetCookingStrokes() const;
  // Helpers called on the phone, and of them the entertainer.
  int GetHelperCalls() const;
  int GetEntertainerCalls() const;
  // Endless mode: times the shop was opened, offers bought.
  int GetShopVisits() const;
  int GetPurchases() const;

  // A party dragged toward a table, as made: the party and table meant; the party the game
  // picks up at the press (-1 for none: the press tapped a station, or found no party) and the
  // table whose drop area takes it at the release (-1 for none, where the party goes back in
  // line); whether the drag slipped.
  struct TDrop {
    int party = -1;
    int meantTable = -1;
    int picked = -1;
    int droppedTable = -1;
    bool slipped = false;
  };
  const std::vector<TDrop>& GetDrops() const;
  // Drags that could slip (TSlips), and of them those that slipped.
  int GetDragChances() const;
  int GetSlippedDrags() const;
  // Taps on a table that could slip, and of them those that went to another table.
  int GetTapChances() const;
  int GetSlippedTaps() const;
  // Presses that the game gave to something other than what was drawn where the player aimed:
  // a tap to another station or to none, a grab that took no party or another one, a drop on
  // no table or another one than the one aimed at.
  int GetMissedAims() const;
  // The rests drawn after its gestures, in frames, in order.
  const std::vector<int>& GetRests() const;
  // While on, the player only seats the line's parties (and presses what the tutorial and the
  // phone ask): the tables fill, and their parties wait for the heroine.
  void SeatOnly(bool on);

  // Whether a party dropped at the point sits every member on a chair of its colour or a grey
  // one: the drop's nearest chair takes the member held (the last), the others sit before it in
  // order, round a table and within a bar's row.
  static bool ColoursFit(const TParty& party, const TEatingStation& table, const TPoint& drop);
  // Whether some drop onto the table seats the party so.
  static bool ColoursFitSomewhere(const TParty& party, const TEatingStation& table);

  // What is drawn of the station (of its part: a table's spill is its part 1) on the floor, in
  // screen pixels: a table's cloth, a bar seat group's guests (its stools while none sits
  // there), the spill, the dish's plate on a counter, the phone as drawn (mirrored), the
  // station's or the prop's picture; empty where nothing of it is drawn.
  static TRect DrawnRect(IStation& station, int part = 0);
  // The body of a party as drawn: of its members' bodies, the one whose middle lies nearest
  // the middle of them all.
  static TRect BodyRect(const TParty& party);
  // Where a person aims at what is drawn, try after try (the tries before missed it: the game
  // gave them to something else): its middle (a table's cloth's, as drawn; at a bar seat group
  // with guests, the body of the one nearest their middle, BodyRect), then the points a
  // quarter of the way in from each side, then from each corner, those that show (a button or
  // the open cooking window is drawn over the others, or they lie off the screen); where none
  // of them shows, the point of it nearest its middle that shows; none where nothing of it
  // shows.
  static std::optional<TPoint> AimAt(IStation& station, int part,
                                     const std::vector<TRect>& blocked, int tries = 0);
  static std::optional<TPoint> AimAt(const TRect& drawn, const TPoint& middle,
                                     const std::vector<TRect>& blocked, int tries = 0);
  // Where a person picks up the party: its body as drawn (AimAt).
  static std::optional<TPoint> GrabAim(const TParty& party, const std::vector<TRect>& blocked,
                                       int tries = 0);
  // Where a person drops a party on the table: the middle of its cloth (of a bar seat group's
  // stools), then the middle of each of its chairs in seat order, those that show.
  static std::vector<TPoint> DropAims(TEatingStation& table, const std::vector<TRect>& blocked);

  // A point of the floor where the mouse, hovering, should show the cursor picture: the grab
  // hand over a party standing in line, the click pointer over a table, the arrow over none of
  // them (TMouseCursor's indexes); none when no such point lies free of the buttons now.
  static std::optional<TPoint> HoverPoint(TGameFloor& floor, int cursor);

  // Whether a step of the dish holds a spice: the player cooks such a dish by hand.
  static bool HasSpice(TDish& dish);

  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kSkipButton = "skiptutorial";
  // The endless shop's picker.
  static constexpr const char* kShop = "upgradepicker";

 private:
  using TNext = std::optional<TGesture>;

  TNext Decide(TGame& game, int frame);

  // On the phone's open panel: the entertainer's button where it offers her, else the first
  // helper's.
  TNext CallHelper(TGameFloor& floor);

  // A tap on the middle of the shown button, counted; none when it is not shown.
  static TNext Press(FW51::TWindow* window, const char* name, int& count);

  // Endless mode: the shop's button when the game shows it; in the shop the first offer there
  // (an empty slot's button has no picture, so no size), pressed twice (the first press picks,
  // the second buys), then "continue".
  static FW51::TWindow* OpenShop();
  bool InShop() const;
  TNext Shop(TGame& game);

  static bool TutorialOn(TGameFloor& floor);

  TNext FollowTutorial(TGameFloor& floor);

  // The first waiting ticket that has a ticket of the same dish before it, dragged onto that
  // one: the cooking ticket stands first, the waiting ones after it in order.
  TNext CombineTickets(TOven& oven);

  // While the kitchen waits for the player's hands: the cooking window opened by its toggle,
  // then strokes on the current step's first ingredient that takes a gesture, which its
  // recogniser makes into the gestures the ingredient wants; a single press is held for the
  // frames given (a pan's always as long as a pan wants).
  TNext CookByHand(TOven& oven, int holdFrames = kHoldFrames);

  // With nothing else to do: a dish with a spice is cooked by hand (untouched, it is the
  // slowest: its spice lets the food be worked).
  TNext CookSpicedDish(TOven& oven);

  // The stroke for the ingredient's gestures, in screen points, starting inside its rectangle:
  // a stir round its middle in its direction for a soup, a held press for a pan, a roll across
  // the window's edge, a flick along it, a pinch from it toward the step's middle; a tap
  // otherwise.
  static std::vector<TPoint> CookingStroke(TCookingGestureIngredient& slot, EDock dock,
                                           const TRect& area, const TPoint& dishCentre);

  // A press, moves toward the target in four legs, and the release over it.
  static std::vector<TPoint> DragPath(const TPoint& from, const TPoint& to);

  // The first party of the line that stands there to be picked up and that a free table takes,
  // dragged onto the smallest such table (a later party may go first when the first one fits no
  // free table), at the first of its drop aims (DropAims) that seats every member on a chair of
  // its colour where one can, and must on a level that wants colours matched.
  TNext SeatNext(TGameFloor& floor);

  // Parties may be dragged now: the tutorial allows it, none is held.
  static bool MaySeat(TGameFloor& floor);
  // The party stands in line, wholly on the screen, to be picked up.
  static bool Standing(const TParty& party);
  // The first of the table's drop aims (DropAims); with matching, the first that seats every
  // member on a chair of its colour or a grey one. After drops on the table that missed it, the
  // next such aim.
  std::optional<TPoint> DropPoint(const TParty& party, TEatingStation& table,
                                  const std::vector<TRect>& blocked, bool matching) const;
  // The party picked up at its body (BodyRect) and dragged to the drop, meant for the table;
  // aimed is the table the drop was aimed at (null for a let-go on the way). A drag that could
  // slip counts as a chance of a slip.
  struct TDragAim {
    const TEatingStation* aimed = nullptr;
    bool couldSlip = false;
    bool slipped = false;
  };
  TNext DragParty(TGameFloor& floor, const TParty& party, const TPoint& drop,
                  const std::vector<TRect>& blocked, const TEatingStation& meant,
                  const TDragAim& aim);
  // The drag toward the meant table as the slips have it: onto the table nearest it, at the
  // middle of its cloth; or let go on the way, at the first of the points a half, three
  // eighths, a quarter and an eighth of the way that lies on no table as drawn and off the
  // bench, so that the party goes back in line; or where meant.
  TNext SlipOrDrag(TGameFloor& floor, const TParty& party, const TPoint& drop,
                   const std::vector<TRect>& blocked, TEatingStation& meant);
  // The other tables, nearest the table first.
  static std::vector<TEatingStation*> Neighbours(TGameFloor& floor, TEatingStation& table);
  // Whether a table (its cloth or stools, its chairs) is drawn at the point.
  static bool TableDrawnAt(TGameFloor& floor, const TPoint& point);
  // What the game does with a press at the point: the party it picks up there (null where the
  // press taps a station, or finds no party: the line's first parties off the bench first, then
  // those on it), and the table whose drop area takes the party released at a point (the first
  // that can seat it; null for none).
  static const TParty* PickedAt(TGameFloor& floor, const TPoint& point);
  static const TEatingStation* DropTableAt(TGameFloor& floor, const TParty& party,
                                           const TPoint& point);

  // The first-time person's needs: what shows on the floor that asks for the heroine, each kind
  // with whose it is (a party's id; a table's or a prop's station id).
  enum ENeed {
    kSeatNeed,       // a party stands in line
    kOrderNeed,      // a seated party wants to order
    kFoodNeed,       // its dish waits on a counter
    kCheckNeed,      // it wants the check
    kPhotoNeed,      // it wants a photo
    kDessertNeed,    // it wants dessert
    kSnackNeed,      // it asks for a snack
    kSnack2Need,     // for the second snack
    kHighChairNeed,  // its baby wants a high chair
    kDirtyNeed,      // a table left dirty
    kSpillNeed,      // a table spilled
    kPropNeed,       // a thrown prop lies on the floor
  };
  using TNeed = std::pair<int, std::int64_t>;
  // The need is a seated party's, keyed by its party id (not a table's or a prop's station id).
  static bool AtTable(int need) { return need >= kOrderNeed && need <= kHighChairNeed; }
  // The needs that show now, each with the frame it is noticed: the frame it showed first, or
  // later where the player slips; those gone are forgotten.
  void Notice(TGameFloor& floor, int frame);
  static std::vector<TNeed> NeedsNow(TGameFloor& floor);
  // As a person the first time, once the heroine has no visit queued: what she carries to where
  // it is wanted (the cart for what is wanted nowhere), else the need noticed first that can be
  // met now, else the day's extras (the phone, a rose, drinks) and a spiced dish cooked by hand.
  TNext ServeInOrder(TGameFloor& floor, int frame);
  // The gesture that meets the need: the party seated, a tap on its table, on the counter with
  // its dish, on the station of what it asks for (the mop for a spill), on the dirty table or
  // the prop.
  TNext Meet(TGameFloor& floor, TNelo& nelo, const TNeed& need);
  // The party dragged to the first free table that takes it, the tables in order of their
  // distance from the line's head, dropped on the middle of the table's cloth (on a chair where
  // that seats the party on chairs of its colours, where the level wants colours matched).
  TNext SeatFirstFit(TGameFloor& floor, TParty& party);
  static std::vector<TEatingStation*> TablesByTheLine(TGameFloor& floor);

  // Whether the party fits the chairs' colours when its held member sits at the seat, seated as
  // the game seats a dropped party.
  static bool ColoursFitFrom(const TParty& party, const TEatingStation& table, int heldSeat);

  // The free tables that take the party, the best first: one with a seat to spare for a baby's
  // high chair, one with a rose waiting, the smallest. A baby waits for a seat to spare where
  // the floor has one: without its high chair it cries, and its neighbours lose heart.
  static std::vector<TEatingStation*> TablesFor(TGameFloor& floor, const TParty& party);

  // While the heroine has no visit queued and the last tap has had the time to reach her: the
  // first station she is wanted at that takes a tap now.
  TNext Serve(TGameFloor& floor, int frame);

  // A station the heroine is wanted at, and the part of it to tap (a table's spill is its part
  // 1).
  struct TWanted {
    IStation* station = nullptr;
    int part = 0;
    bool operator==(const TWanted& other) const {
      return station == other.station && part == other.part;
    }
  };

  // The stations the heroine is wanted at, most urgent first: what she carries to where it is
  // wanted (another like pick-up first while a hand is free, so that like actions chain), the
  // cooked dishes, the podium (with podium), the tables that want her (a check, an order, a
  // photo), the mop, the phone, what a table asks for picked up, then the tables to clear, a
  // fallen prop, a rose for a free table, drinks for the least happy party.
  static std::vector<TWanted> Wanted(TGameFloor& floor, TNelo& nelo, bool podium);
  // Adds the station once.
  static void Want(std::vector<TWanted>& wanted, IStation* station, int part = 0);
  // The tables whose party, not done, asks so, the one with the fewest hearts first.
  static std::vector<TEatingStation*> Asking(const std::vector<TEatingStation*>& tables,
                                             const std::function<bool(const TParty&)>& asks);
  // The tables left dirty, to clear.
  static std::vector<TEatingStation*> DirtyTables(TGameFloor& floor);
  static bool HandFree(const TNelo& nelo);
  // She holds something that only the cart takes when nobody wants it.
  static bool HoldsStray(const TNelo& nelo);
  // Where what she carries is wanted; with chain, while a hand is free, like pick-ups first (an
  // order after an order, a dirty table after a dirty table, the robot's hands filled at the
  // counters). With known, a dessert, a snack, a high chair or the mop goes only to a table
  // whose need of it known says was noticed.
  using TKnown = std::function<bool(ENeed need, const TEatingStation& table)>;
  static void WantCarried(TGameFloor& floor, TNelo& nelo, bool chain,
                          std::vector<TWanted>& wanted, const TKnown& known = nullptr);
  // The need was noticed by the frame (its key: the seated party's id, else the station's).
  bool Noticed(ENeed need, const TEatingStation& table, int frame) const;
  // The phone, once per level (for the entertainer once two parties sit, so that her notes reach
  // somebody).
  static void WantPhone(TGameFloor& floor, TNelo& nelo, std::vector<TWanted>& wanted);
  // A rose for a free table, drinks for the least happy party, the cart for what she holds
  // that nobody wants.
  static void WantExtras(TGameFloor& floor, TNelo& nelo, std::vector<TWanted>& wanted);
  // The podium, ready to be charged, while parties wait in line: she stands on it until it
  // fires, and the line's first parties gain heart.
  static void WantPodium(TGameFloor& floor, std::vector<TWanted>& wanted);
  // She stands on the podium, charging it: sent elsewhere, she would lose the charge.
  static bool ChargingPodium(TGameFloor& floor, const TNelo& nelo);

  // The food counters with a cooked dish for a table that waits for it, which the heroine does
  // not carry yet.
  static std::vector<TFoodStation*> FoodFor(TGameFloor& floor, const TNelo& nelo);

  static int SeatedParties(const std::vector<TEatingStation*>& tables);

  // The phone's panel has the entertainer's button on this level.
  static bool OffersEntertainer(TGameFloor& floor);

  // What the heroine may carry that the dish cart takes.
  static constexpr int kStrayKinds[] = {eDrinks, eRose, eSnack, eSnack2, eDessert};
  // The part of a table its hit test reports for a tap on its spill.
  static constexpr int kSpillPart = 1;
  // Parties seated before the entertainer is called.
  static constexpr int kPartiesForEntertainer = 2;
  // Parties standing in line before the podium is charged.
  static constexpr int kLineForPodium = 2;

  // The seated party that has lost the most hearts, not yet done; null for none.
  static TEatingStation* LeastHappy(const std::vector<TEatingStation*>& tables);

  // A clean free table without a rose; null for none.
  static TEatingStation* FreeTableForRose(const std::vector<TEatingStation*>& tables);

  // A tap aimed at what is drawn of the station's part (AimAt), once the station takes taps
  // now (the tutorial may refuse them, a counter may be empty): where the game's hit test gives
  // the point to something else, the tap goes there. A tap meant for a table that slips goes
  // to the middle of the cloth of the nearest other table that takes taps now.
  TNext TapStation(TGameFloor& floor, const TWanted& wanted);
  // The station takes taps now: its own hit test takes the middle of its rectangle (a table's
  // spill, while it is spilled).
  static bool TakesTaps(TGameFloor& floor, const TWanted& wanted);

  // The station the game's tap at the point goes to, and the part tapped; null for none.
  static IStation* FirstStationAt(TGameFloor& floor, const TPoint& point, int* part = nullptr);
  static bool OverStation(TGameFloor& floor, const TPoint& point);
  static bool OverWaitingParty(TGameFloor& floor, const TPoint& point);

  // What takes a touch before the floor: the shown buttons of the screen and the open cooking
  // window's dish.
  static std::vector<TRect> Blockers(TGameFloor& floor);
  static bool Inside(const std::vector<TRect>& rects, const TPoint& point);
  static bool OnScreen(const TPoint& point);
  // Wholly on the screen.
  static bool OnScreen(const TRect& rect);

  // The table with the table id, seated or not.
  static TEatingStation* TableOf(TGameFloor& floor, int tableId);
  static bool Waits(const TEatingStation* table, int state);

  // Frames a tap takes to reach the heroine's visits.
  static constexpr int kTapTakesFrames = 6;
  // Frames a cooking press is held (a pan fries while it is held).
  static constexpr int kHoldFrames = 25;
  // Movement samples of a flick.
  static constexpr int kFlickSamples = 4;

  TPointer& pointer;
  TPlayerOptions options;
  int lookFrame = 0;
  // The last frame the heroine was still at what she was sent for, and the rest after it.
  int restFrom = 0;
  int rest = 0;
  std::vector<int> rests;
  std::mt19937 paceRandom;
  std::optional<TSlips> slips;
  bool seatOnly = false;
  std::vector<TDrop> drops;
  int dragChances = 0;
  int tapChances = 0;
  int slippedTaps = 0;
  int missedAims = 0;
  // Presses that missed what they aimed at, by what it was (a station's id and part, a party's
  // id, a table's station id for drops): the next press at it aims at its next point.
  std::map<std::pair<IStation::TStationId, int>, int> tapMisses;
  std::map<int, int> grabMisses;
  std::map<IStation::TStationId, int> dropMisses;
  int lastTapFrame = -1000;
  bool inShop = false;
  int seatings = 0;
  int stationTaps = 0;
  int okPresses = 0;
  int skipPresses = 0;
  int ticketsCombined = 0;
  int cookingStrokes = 0;
  int helperCalls = 0;
  int entertainerCalls = 0;
  int shopVisits = 0;
  int purchases = 0;
  int offerPresses = 0;
  // Presses counted nowhere else: the shop's "continue", the cooking window's toggle.
  int otherPresses = 0;
  // The open shop has sold its offer; it closes before the next one opens.
  bool boughtInShop = false;
  // The first-time person's needs and the frame each is noticed.
  std::map<TNeed, int> needsNoticed;
};

}  // namespace road_test
