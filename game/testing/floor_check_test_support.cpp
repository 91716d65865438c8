#include "game/testing/floor_check_test_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/restaurant_scene.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/floor_pass.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/table.h"
#include "game/stations/ticket_station.h"
#include "game/testing/service_test_support.h"
#include "game/testing/sim_test_support.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/image_compare.h"

namespace floor_check {
namespace {

using FW51::TPoint;
using FW51::TRect;

// Groups of pieces never on the floor together: the bench's two looks, a counter slot's dishes.
constexpr int kBenchGroup = 0;
constexpr int kSlotGroups = 1;
// A chair shows at least this share of itself on the drawn floor (its own table covers the
// rest of some).
constexpr double kVisibleChairShare = 0.6;
// The largest party (as many as a table seats at most) and the parties a line shows.
constexpr int kLargestParty = 6;
constexpr int kLineParties = 6;
constexpr FW51::TVec2 kOffTheScreen{-1000.0f, -1000.0f};
// Ids of the parties the check makes, clear of the level's own.
constexpr int kLinePartyIds = 8000;
constexpr int kSeatedPartyIds = 9000;
// The rows of a standing figure that are its feet.
constexpr int kFeetRows = 6;
// Ids of the parties that show where each kind of guest of the level shows its request bubble.
constexpr int kProbePartyIds = 9500;
// A guest sits on its chair or stool when most of the lowest row drawn of it lies on it.
constexpr double kSeatedShare = 0.6;
// A seated guest's face: the rows of its head under its hair, counted from the top of its head
// (as it sits with its hands down).
constexpr int kHairRows = 6;
constexpr int kFaceRows = 34;

// A piece of furniture or a station as the floor draws it.
struct TPiece {
  std::string name;
  // The same key, the same drawing: its pixels are read once for all floors.
  std::string key;
  std::function<void()> draw;
  // The player clicks it: no bubble may cover it.
  bool clicked = true;
  // Pieces of one group are never on the floor together (the bench and its luxury look).
  int group = -1;
  const TMask* mask = nullptr;
  // The station the heroine visits there; null for none.
  IStation* station = nullptr;
  // A table or the bar: guests sit there.
  bool seating = false;
};

// One floor opened as the game opens it, and the check of it.
class TFloorCheck {
 public:
  TFloorCheck(std::string name, std::string restaurant, TGame& game, TMaskCache& cache,
              std::vector<FW51::str> dishes, std::vector<std::string> guestTypes)
      : name(std::move(name)),
        restaurant(std::move(restaurant)),
        game(game),
        floor(*game.GetFloor()),
        cache(cache),
        dishes(std::move(dishes)),
        guestTypes(std::move(guestTypes)) {}

  std::vector<TFault> Run() {
    CollectPieces();
    CheckOverlaps();
    CheckChairs();
    // She stands as she is drawn from here on: her figure is read at her start spot and at every
    // stand spot.
    floor.GetHeroine(0)->Tick();
    CheckHeroine();
    CheckStandSpots();
    CheckClosedSign();
    CheckLine();
    SeatEveryStation();
    // The bar's stools, taken, split its seat groups: their stand spots move.
    CheckStandSpots();
    CheckBubbles();
    CheckSeatedFloor();
    KeepPicture();
    return faults;
  }

 private:
  void Fault(EFault kind, const std::string& text, const TRect& where) {
    faults.push_back({kind, name + ": " + text, where});
  }

  void Add(std::string pieceName, std::string key, std::function<void()> draw, bool clicked = true,
           int group = -1, IStation* station = nullptr, bool seating = false) {
    TPiece piece{std::move(pieceName), std::move(key), std::move(draw), clicked, group, nullptr,
                 station, seating};
    piece.mask = &cache.Get(piece.key, piece.draw);
    if (!piece.mask->IsEmpty()) pieces.push_back(std::move(piece));
  }

  // A table with its chairs: one look wherever it stands.
  void AddTable(TEatingStation& table) {
    TEatingStation* station = &table;
    TPiece piece{"table " + std::to_string(table.GetTableId() + 1),
                 restaurant + "/" + TableLook(table),
                 [station] { stations_test::DrawSeated(*station); },
                 false,
                 -1,
                 nullptr,
                 station,
                 true};
    piece.mask = &cache.GetMoved(piece.key, table.GetPosition(), piece.draw);
    if (!piece.mask->IsEmpty()) pieces.push_back(std::move(piece));
  }

  // The dish of that name on the slot, finished, as the oven puts it there (without its puff of
  // steam).
  static void PutDish(TFoodStation* slot, const FW51::str& dishName) {
    auto dish = std::make_unique<TDish>();
    dish->Load(dishName);
    dish->FastForward(dish->GetTotalTime() + 1.0f);
    slot->PutFood(0, std::move(dish));
    slot->GetPoof()->StopAnimation();
  }

  // A table's look: its size, chair colours and art; and with its place.
  static std::string TableLook(TEatingStation& table) {
    std::string key = "table" + std::to_string(table.GetSeatCount()) + " chairs";
    for (TChair* chair : table.GetChairDrawList()) key += std::to_string(chair->GetColor());
    if (const auto& art = table.GetArt()) key += " " + std::string(art->GetName().c_str());
    return key;
  }
  static std::string TableKey(TEatingStation& table) {
    return TableLook(table) + "@" + PointText(table.GetPosition());
  }

  void CollectPieces() {
    for (const auto& table : floor.GetTables()) AddTable(*table);
    if (TBar* bar = floor.GetBar()) {
      Add("the bar", Key(restaurant, "bar", TPoint(bar->GetBounds().left, bar->GetBounds().top)),
          [bar] { bar->Draw(); }, false, -1, nullptr, true);
    }
    const struct {
      const char* name;
      IStation* station;
    } stations[] = {
        {"the ticket station", floor.GetTicketStation()},
        {"the dish cart", floor.GetDishCart()},
        {"the drink station", floor.GetDrinkStation()},
        {"the rose vase", floor.GetRoseStation()},
        {"the dessert shelf", floor.GetDessertStation()},
        {"the snack station", floor.GetSnackStation(0)},
        {"the second snack station", floor.GetSnackStation(1)},
        {"the high-chair station", &floor.GetHighChairStation()},
        {"the mop", &floor.GetMopStation()},
        {"the phone", &floor.GetPhoneStation()},
        {"the podium", &floor.GetPodium()},
    };
    // Which stations a level switches on follows its game mode and its layout's marks.
    std::string marks = std::to_string(TGameSession::GetInstance()->GetCurrentGameMode());
    const TLevelLayout& layout = floor.GetLevelManager()->GetLayout();
    for (int row = 0; row < TLevelLayout::kFeatureRows; ++row) {
      for (int column = 0; column < TLevelLayout::kColumns; ++column)
        marks += layout.GetCell(row, column);
    }
    for (const auto& entry : stations) {
      IStation* station = entry.station;
      if (!station) continue;
      const TRect bounds = station->GetBounds();
      Add(entry.name,
          Key(restaurant, std::string(entry.name) + " " + marks, TPoint(bounds.left, bounds.top)),
          [station] { station->Draw(); }, true, -1, station);
    }
    // The performer the phone hires stands on the floor while on duty.
    TEntertainer* entertainer = floor.GetEntertainer();
    const bool phone = std::any_of(pieces.begin(), pieces.end(),
                                   [](const TPiece& piece) { return piece.name == "the phone"; });
    if (phone && entertainer && entertainer->HasArt()) {
      entertainer->Start(1.0f);
      Add("the entertainer", Key(restaurant, "entertainer " + marks, entertainer->GetStandPoint()),
          [entertainer] { entertainer->Draw(); }, false, -1, entertainer);
    }
    // The bench, plain and luxury.
    TWaitingBench& bench = floor.GetBench();
    if (bench.IsEnabled()) {
      for (const bool luxury : {false, true}) {
        bench.SetEnabled(true, luxury);
        const TRect bounds = bench.GetBounds();
        Add(luxury ? "the luxury bench" : "the bench",
            Key(restaurant, luxury ? "luxury bench" : "bench", TPoint(bounds.left, bounds.top)),
            [&bench, luxury] {
              bench.SetEnabled(true, luxury);
              bench.Draw();
            },
            false, kBenchGroup);
      }
      bench.SetEnabled(true, false);
    }
    // Each counter slot with each dish the level's guests order, finished: a slot holds one at a
    // time.
    int slotNumber = 0;
    for (TFoodStation* slot : floor.GetFoodCounters()) {
      ++slotNumber;
      for (const FW51::str& dishName : dishes) {
        PutDish(slot, dishName);
        Add("counter slot " + std::to_string(slotNumber) + " with " + dishName.c_str(),
            Key(restaurant, std::string("slot with ") + dishName.c_str(), slot->GetPosition()),
            [slot] { slot->Draw(); }, true, kSlotGroups + slotNumber, slot);
        slot->Clear();
      }
    }
  }

  void CheckOverlaps() {
    for (size_t i = 0; i < pieces.size(); ++i) {
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const TPiece& a = pieces[i];
        const TPiece& b = pieces[j];
        if (a.group >= 0 && a.group == b.group) continue;
        TRect where;
        const int count = Overlap(*a.mask, *b.mask, &where);
        if (count <= kTouchingPixels) continue;
        Fault(EFault::kOverlap,
              a.name + " and " + b.name + " overlap in " + std::to_string(count) + " pixels at " +
                  RectText(where),
              where);
      }
    }
  }

  // The floor as the game draws it, without the heroine (off the screen meanwhile).
  kxtest::TImage DrawnFloor() {
    TNelo* heroine = floor.GetHeroine(0);
    const FW51::TVec2 start = heroine->GetPosition();
    heroine->SetPosition(kOffTheScreen);
    kxtest::TImage image =
        service_test::ServiceTest::Frame(kScreenW, kScreenH, [this] { game.Draw(); });
    heroine->SetPosition(start);
    return image;
  }

  void CheckChairs() {
    const kxtest::TImage drawn = DrawnFloor();
    std::vector<std::pair<std::string, TEatingStation*>> stations;
    for (const auto& table : floor.GetTables())
      stations.emplace_back("table " + std::to_string(table->GetTableId() + 1), table.get());
    if (TBar* bar = floor.GetBar()) {
      for (const auto& group : bar->GetSeatGroups()) stations.emplace_back("the bar", group.get());
    }
    for (const auto& [stationName, station] : stations) {
      for (TChair* chair : station->GetChairDrawList()) {
        const TPoint at = chair->GetPosition(nullptr);
        const TMask& mask = ChairMask(*chair);
        int solid = 0, shown = 0;
        for (int y = mask.box.top; y < mask.box.bottom; ++y) {
          for (int x = mask.box.left; x < mask.box.right; ++x) {
            if (mask.AlphaAt(x, y) < 255) continue;
            ++solid;
            const auto& own = mask.colour[static_cast<size_t>((y - mask.box.top) * mask.Width() +
                                                              (x - mask.box.left))];
            const auto seen = drawn.At(x, y);
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::abs(seen[c] - own[c]) <= 2;
            shown += same ? 1 : 0;
          }
        }
        const double share = solid > 0 ? static_cast<double>(shown) / solid : 0.0;
        if (share >= kVisibleChairShare) continue;
        Fault(EFault::kHiddenChair,
              stationName + "'s chair " + std::to_string(chair->GetNumber()) + " at " +
                  PointText(at) + " shows " + std::to_string(static_cast<int>(share * 100)) +
                  "% of itself",
              mask.box);
      }
    }
  }

  void CheckHeroine() {
    TNelo* heroine = floor.GetHeroine(0);
    const FW51::TVec2 start = heroine->GetPosition();
    const TPoint spot(static_cast<int>(start.x), static_cast<int>(start.y));
    if (heroine->GetPathFinder().IsBlocked(TPathFinder::CellOf(start))) {
      Fault(EFault::kHeroineSpot,
            "the heroine starts at " + PointText(spot) + ", off the floor she walks",
            TRect(spot.x - 3, spot.y - 3, spot.x + 3, spot.y + 3));
    }
    std::vector<std::pair<std::string, const TMask*>> figures{{"the heroine", &HeroineAt(spot)}};
    if (TNeloHelper* helper = heroine->GetHelper()) {
      helper->Tick();
      figures.emplace_back("her robot", &cache.Get(Key(restaurant, "robot", spot),
                                                   [helper] { helper->Draw(); }));
    }
    for (const auto& [figureName, mask] : figures) {
      for (const TPiece& piece : pieces) {
        TRect where;
        if (Overlap(*mask, *piece.mask, &where) <= kTouchingPixels) continue;
        Fault(EFault::kHeroineSpot,
              figureName + " starts at " + PointText(spot) + " over " + piece.name + " at " +
                  RectText(where),
              where);
      }
    }
  }

  // Lines of one party of six to six of them, as the floor lays each out: every place a party
  // takes stands clear of furniture, its guests' feet on the carpet.
  void CheckLine() {
    const TLevelManager& manager = *floor.GetLevelManager();
    const TMask* carpet = Carpet();
    std::set<std::pair<int, int>> seen;
    for (int count = 1; count <= kLineParties; ++count) {
      auto party = std::make_unique<TParty>(
          kLinePartyIds + count, std::vector<int>(kLargestParty, count % TChair::kFlagColors), 0,
          true, "default", &manager.GetCustomerTypes(), TLevelManager::kDefaultDish);
      floor.GetWaitingLine().push_back(party.get());
      floor.GetParties().push_back(std::move(party));
      floor.LayoutWaitingLine();
      for (TParty* waiting : floor.GetWaitingLine()) {
        const TPoint at = waiting->GetPosition();
        if (seen.insert({at.x, at.y}).second) CheckLinePlace(*waiting, carpet);
      }
    }
  }

  void CheckLinePlace(TParty& party, const TMask* carpet) {
    party.Tick(false);
    const std::string place = "the line's place at " + PointText(party.GetPosition());
    const TMask& mask = cache.Get(Key(restaurant, "line party", party.GetPosition()),
                                  [&party] { party.Draw(nullptr, false); });
    for (const TPiece& piece : pieces) {
      TRect where;
      if (Overlap(mask, *piece.mask, &where) <= kTouchingPixels) continue;
      Fault(EFault::kLinePlace,
            place + " stands over " + piece.name + " at " + RectText(where), where);
    }
    // The guests' feet: the lowest rows drawn under each guest's figure.
    int off = 0;
    TRect where(kScreenW, kScreenH, 0, 0);
    for (const auto& member : party.GetMembers()) {
      const TRect figure = member->GetBounds();
      int lowest = -1;
      for (int y = std::min(figure.bottom, mask.box.bottom) - 1; y >= figure.top && lowest < 0;
           --y) {
        for (int x = figure.left; x < figure.right && lowest < 0; ++x)
          if (mask.Drawn(x, y)) lowest = y;
      }
      for (int y = lowest - kFeetRows + 1; lowest >= 0 && y <= lowest; ++y) {
        for (int x = figure.left; x < figure.right; ++x) {
          if (!mask.Drawn(x, y) || (carpet && carpet->Drawn(x, y))) continue;
          ++off;
          where = TRect(std::min(where.left, x), std::min(where.top, y),
                        std::max(where.right, x + 1), std::max(where.bottom, y + 1));
        }
      }
    }
    if (off <= kTouchingPixels) return;
    Fault(EFault::kLinePlace,
          place + " has " + std::to_string(off) + " pixels of its guests' feet off the carpet, at " +
              RectText(where),
          where);
  }

  // The carpet the line waits on, as the scene draws it; null without one.
  const TMask* Carpet() {
    TRestaurantScene& scene = floor.GetScene();
    const TFloorCarpet* carpet = scene.GetCarpet();
    if (!carpet) return nullptr;
    const TPoint at(static_cast<int>(carpet->point.x), static_cast<int>(carpet->point.y));
    return &cache.Get(Key(restaurant, "carpet", at), [&scene] { scene.DrawCarpet(); });
  }

  // A party at every eating station; a station left without a party, or a guest without a
  // chair or stool to sit on, fails: the checks of the seated floor would pass over it.
  void SeatEveryStation() {
    for (TEatingStation* station : SeatParties(floor, kSeatedPartyIds, [](int) { return 0; })) {
      Fault(EFault::kUnseated, SeatingName(*station) + " stays without a party",
            station->GetBounds());
    }
    for (TEatingStation* station : floor.GetEatingStations()) {
      const TParty* party = station->GetSeatedParty();
      if (!party) continue;
      for (const auto& member : party->GetMembers()) {
        if (station->GetChair(member->GetSeat())) continue;
        Fault(EFault::kUnseated,
              SeatingName(*station) + "'s guest on seat " + std::to_string(member->GetSeat() + 1) +
                  " has no chair to sit on",
              member->GetBounds());
      }
    }
  }

  void CheckBubbles() {
    const std::shared_ptr<FW51::TTexture> bubbleArt = FW51::TTexture::Get(TParty::kOrderBubbleArt);
    for (TEatingStation* station : floor.GetEatingStations()) {
      TParty* party = station->GetSeatedParty();
      if (!party) continue;
      const std::string number = TEatingStation::NumberText(station->GetTableId()).c_str();
      const std::string table = (station->IsTable() ? "table " : "the bar's seats ") + number;
      party->SetState(eOrderDessert);
      party->Tick(false);
      std::vector<std::pair<std::string, TRect>> bubbles;
      for (const auto& member : party->GetMembers())
        bubbles.emplace_back("request bubble", member->GetRequestBubbleRect());
      party->SetState(eReady);
      party->Tick(false);
      const TPoint at = party->GetOrderBubblePoint();
      if (bubbleArt) {
        const int w = static_cast<int>(bubbleArt->GetWidth());
        const int h = static_cast<int>(bubbleArt->GetHeight());
        bubbles.emplace_back("order bubble",
                             TRect(at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h));
      }
      for (const auto& [bubble, rect] : bubbles) {
        for (const TPiece& piece : pieces) {
          if (!piece.clicked) continue;
          TRect where;
          if (DrawnInside(*piece.mask, rect, &where) <= kTouchingPixels) continue;
          Fault(EFault::kBubble,
                table + "'s " + bubble + " at " + RectText(rect) + " covers " + piece.name +
                    " at " + RectText(where),
                rect);
        }
      }
    }
  }

  // The heroine's figure standing at the point, as she stands at her start spot.
  const TMask& HeroineAt(const TPoint& at) {
    TNelo* heroine = floor.GetHeroine(0);
    return cache.GetMoved(restaurant + " heroine", at, [heroine] { heroine->Draw(); });
  }

  // Where the heroine stands to use each table, seat group of the bar and station: on the floor
  // she walks, her figure there clear of every other table and of the bar as drawn.
  void CheckStandSpots() {
    for (const TPiece& piece : pieces) {
      if (!piece.station) continue;
      // A counter slot is one piece for each dish it may hold.
      const std::string what = piece.name.substr(0, piece.name.find(" with "));
      CheckStandSpot(what, piece.station->GetStandPoint(), &piece);
    }
    const TPiece* bar = nullptr;
    for (const TPiece& piece : pieces) {
      if (piece.seating && !piece.station) bar = &piece;
    }
    for (TEatingStation* station : floor.GetEatingStations()) {
      if (!station->IsBarSeatGroup()) continue;
      CheckStandSpot(SeatingName(*station), station->GetStandPoint(), bar);
    }
  }

  void CheckStandSpot(const std::string& what, const TPoint& at, const TPiece* own) {
    if (!standSpots.insert(what + " " + PointText(at)).second) return;
    const std::string spot = what + "'s stand spot " + PointText(at);
    if (floor.GetHeroine(0)->GetPathFinder().IsBlocked(
            TPathFinder::CellOf(FW51::TVec2(static_cast<float>(at.x), static_cast<float>(at.y))))) {
      Fault(EFault::kStandSpot, spot + " is off the floor she walks",
            TRect(at.x - 3, at.y - 3, at.x + 3, at.y + 3));
    }
    const TMask& figure = HeroineAt(at);
    for (const TPiece& piece : pieces) {
      if (!piece.seating || &piece == own) continue;
      TRect where;
      if (Overlap(figure, *piece.mask, &where) <= kTouchingPixels) continue;
      Fault(EFault::kStandSpot,
            spot + " puts the heroine over " + piece.name + " at " + RectText(where), where);
    }
  }

  // The closed sign, as it stands from the day's last group on (a day of the story, or an extra
  // level; an endless shift never closes), clear of the furniture and of the stations (the
  // guests are looked at once seated).
  void CheckClosedSign() {
    const std::shared_ptr<FW51::TTexture>& art = floor.GetClosedSignArt();
    if (!art || TGameSession::GetInstance()->GetCurrentGameMode() != TGameSession::kStoryMode)
      return;
    const FW51::TVec2 at = floor.GetLevelState().closedSignPoint;
    closedSign = &cache.Get(
        Key(restaurant, "closed sign", TPoint(static_cast<int>(at.x), static_cast<int>(at.y))),
        [art, at] {
          TFloorPass pass;
          art->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
        });
    for (const TPiece& piece : pieces) {
      TRect where;
      if (Overlap(*closedSign, *piece.mask, &where) <= kTouchingPixels) continue;
      Fault(EFault::kClosedSign, "the closed sign and " + piece.name + " overlap at " +
                                     RectText(where),
            where);
    }
  }

  static std::string SeatingName(TEatingStation& station) {
    const std::string number = TEatingStation::NumberText(station.GetTableId()).c_str();
    return (station.IsTable() ? "table " : "the bar's seats ") + number;
  }

  // A seated guest as drawn, and the chair or stool it sits on.
  struct TGuest {
    std::string name;
    // Its figure's look, and where it sits.
    std::string look;
    TCustomer* member;
    TChair* chair;
    const TMask* figure;
    // The line its seat is drawn by.
    int key;
  };

  // A seated party as the floor shows it: its guests, the signs drawn over the whole floor (its
  // hearts, its order bubble) and its request bubbles, each read as drawn.
  struct TSeating {
    TEatingStation* station = nullptr;
    std::string name;
    // Its furniture drawn empty, and seated with the party.
    const TPiece* piece = nullptr;
    const TMask* seated = nullptr;
    // Its number sign, with the menus lying on its top meanwhile.
    const TMask* number = nullptr;
    // The line its top is drawn by.
    int key = 0;
    std::vector<TGuest> guests;
    // What the floor draws over everything: the hearts, the order bubble.
    std::vector<std::pair<std::string, const TMask*>> signs;
    std::vector<std::pair<std::string, const TMask*>> requests;
  };

  // The look of a guest as it is drawn now: its art, pose, frame and facing.
  static std::string GuestLook(const TCustomer& member) {
    const auto& body = member.GetArt().body;
    return std::string(member.GetArtFolder().c_str()) + " " + member.GetAnimationName().c_str() +
           " frame " + std::to_string(body ? body->GetFrame() : -1) +
           (member.IsFacingLeft() ? " turned" : "");
  }

  // The figure of a guest as it is drawn now, without a request bubble.
  const TMask& Figure(TCustomer& member, int state) {
    const FW51::TVec2 at = member.GetPosition();
    return cache.GetMoved(GuestLook(member), TPoint(static_cast<int>(at.x), static_cast<int>(at.y)),
                          [&member, state] { member.Draw(state, false, eNoRequest); });
  }

  // A chair or stool alone, as it is drawn.
  const TMask& ChairMask(TChair& chair) {
    bool mirrored = false;
    const TPoint at = chair.GetPosition(&mirrored);
    const auto& art = chair.GetChairArt(chair.GetColor());
    return cache.GetMoved(restaurant + " chair " + (art ? art->GetName().c_str() : "") +
                              (mirrored ? " mirrored" : ""),
                          at, [&chair] { chair.Draw(); });
  }

  void CheckSeatedFloor() {
    std::vector<TSeating> seatings;
    for (TEatingStation* station : floor.GetEatingStations()) {
      TParty* party = station->GetSeatedParty();
      if (!party) continue;
      TSeating seating;
      seating.station = station;
      seating.name = SeatingName(*station);
      for (const TPiece& piece : pieces) {
        if (piece.seating && piece.station == (station->IsTable() ? station : nullptr))
          seating.piece = &piece;
      }
      if (!seating.piece) continue;
      seating.key = station->IsTable() ? station->GetSortKey() : floor.GetBar()->GetSortKey();
      party->SetState(eOrdered);
      party->Tick(false);
      // Waiting for their food, the guests have put the menus away: the top shows the sign alone.
      seating.number = &cache.GetMoved(restaurant + " number sign " + seating.name,
                                       station->GetNumberPoint(),
                                       [station] { station->DrawTop(nullptr); });
      seating.requests = RequestBubbles(*station, seating.name);
      party->SetState(eReady);
      party->Tick(false);
      seating.signs.emplace_back(
          "hearts", &cache.GetMoved("hearts " + std::to_string(party->GetHearts()) +
                                        (party->AreHeartsVertical() ? " down" : ""),
                                    party->GetHeartsPoint(), [party] { party->DrawHearts(); }));
      if (party->GetOrder()) {
        seating.signs.emplace_back(
            "order bubble",
            &cache.GetMoved(std::string("order bubble ") + party->GetOrder()->GetName().c_str(),
                            party->GetOrderBubblePoint(), [party] { party->DrawOrderBubble(); }));
      }
      for (const auto& member : party->GetMembers()) {
        TChair* chair = station->GetChair(member->GetSeat());
        seating.guests.push_back({"guest on " + std::string(station->IsTable() ? "chair " : "stool ") +
                                      std::to_string(member->GetSeat() + 1),
                                  GuestLook(*member) + " on " + std::to_string(member->GetSeat()),
                                  member.get(), chair, &Figure(*member, eReady),
                                  chair ? chair->GetFeetLine() : seating.key});
      }
      seatings.push_back(std::move(seating));
    }
    // Each table, and the bar, with its guests as drawn, read once the parties are ready.
    for (TSeating& seating : seatings) {
      TEatingStation* station = seating.station;
      std::string look = restaurant + " seated " + TableLook(*station);
      for (const TGuest& guest : seating.guests) look += " " + guest.look;
      if (station->IsTable()) {
        seating.seated = &cache.GetMoved(look, station->GetPosition(),
                                         [station] { stations_test::DrawSeated(*station); });
      } else {
        TBar* bar = floor.GetBar();
        for (TEatingStation* group : floor.GetEatingStations()) {
          if (group->IsBarSeatGroup()) look += " " + TableKey(*group);
        }
        seating.seated = &cache.Get(look + "@" + PointText(bar->GetPosition()), [bar] {
          std::vector<TSortedObject*> objects;
          bar->AddFloorObjects(objects);
          TSortedObject::SortForDrawing(objects);
          for (TSortedObject* object : objects) object->Draw();
        });
      }
    }
    const kxtest::TImage drawn = DrawnFloor();
    for (const TSeating& seating : seatings) {
      CheckSeats(seating);
      if (closedSign) {
        for (const TGuest& guest : seating.guests) {
          TRect where;
          if (Overlap(*guest.figure, *closedSign, &where) <= kTouchingPixels) continue;
          Fault(EFault::kClosedSign,
                "the closed sign stands under " + seating.name + "'s " + guest.name + " at " +
                    RectText(where),
                where);
        }
      }
      for (const TSeating& other : seatings) {
        if (&other == &seating) continue;
        if (other.piece != seating.piece) CheckCover(seating, other, drawn);
        if (!seating.station->IsTable() && !other.station->IsTable())
          CheckBarSigns(seating, other);
      }
    }
    CheckClicks(seatings);
  }

  // Every request bubble a guest of the level can show at the station: a party of each kind of
  // guest the level brings seated there, each guest asking in turn. A bubble over the face of
  // the guest who asks is a fault on the way. The party seated there sits down again after.
  std::vector<std::pair<std::string, const TMask*>> RequestBubbles(TEatingStation& station,
                                                                   const std::string& what) {
    std::string key = restaurant + "/" + TableKey(station) + " seats " +
                      std::to_string(station.GetFirstSeat()) + "-" +
                      std::to_string(station.GetEndSeat());
    for (const std::string& type : guestTypes) key += " " + type;
    const TRequests& requests = cache.GetRequests(key, [&] { return ShowRequests(station); });
    for (const auto& [guest, where] : requests.faces) {
      Fault(EFault::kFace, what + "'s " + guest + ": its request bubble covers its face at " +
                               RectText(where),
            where);
    }
    return requests.bubbles;
  }

  TRequests ShowRequests(TEatingStation& station) {
    TRequests requests;
    const TCustomerTypeTable* types = &floor.GetLevelManager()->GetCustomerTypes();
    const std::shared_ptr<FW51::TTexture> bubbleArt = FW51::TTexture::Get(TCustomer::kRequestBubble);
    int id = kProbePartyIds;
    for (const std::string& type : guestTypes) {
      int guests = std::min({station.GetSeatCount(), kLargestParty, TParty::kMaxMembers});
      const int kinds = CountGraphicOverrides(types, type.c_str());
      if (kinds > 0) guests = std::min(guests, kinds);
      TParty probe(++id, std::vector<int>(guests, 0), 0, true, type.c_str(), types,
                   TLevelManager::kDefaultDish);
      probe.SeatAtTable(station.GetFirstSeat(), &station, false);
      probe.SetState(eOrderDessert);
      probe.Tick(false);
      std::vector<const TMask*> asked;
      for (const auto& member : probe.GetMembers()) {
        const TRect rect = member->GetRequestBubbleRect();
        if (!bubbleArt || rect.right <= rect.left) {
          asked.push_back(nullptr);
          continue;
        }
        const TPoint at(rect.left + static_cast<int>(bubbleArt->GetWidth()) / 2,
                        rect.top + static_cast<int>(bubbleArt->GetHeight()) / 2);
        TCustomer* asker = member.get();
        const bool turned = asker->IsFacingLeft();
        const TMask& bubble = cache.GetMoved(
            restaurant + " request bubbles" + (turned ? " turned" : ""), at,
            [asker, bubbleArt, at, turned] {
              TFloorPass pass;
              const FW51::TDrawParams params(
                  FW51::TVec2(static_cast<float>(at.x), static_cast<float>(at.y)), 1.0f, 1.0f,
                  turned ? FW51::TDrawParams::kFlipHorizontal : 0);
              bubbleArt->Draw(params);
              for (int kind = eNoRequest + 1; kind < eRequestKindCount; ++kind) {
                if (const auto& icon = asker->GetRequestIcon(kind)) icon->Draw(params);
              }
            });
        asked.push_back(&bubble);
        requests.bubbles.emplace_back(
            type + " guest on seat " + std::to_string(asker->GetSeat() + 1) + "'s request bubble",
            &bubble);
      }
      // The face as the guest sits with its hands down.
      probe.SetState(eOrdered);
      probe.Tick(false);
      for (size_t k = 0; k < asked.size(); ++k) {
        TCustomer& asker = *probe.GetMembers()[k];
        TRect where;
        if (!asked[k] || !CoversFace(asker, *asked[k], &where)) continue;
        requests.faces.emplace_back(
            type + " guest on seat " + std::to_string(asker.GetSeat() + 1), where);
      }
    }
    if (TParty* seated = station.GetSeatedParty())
      seated->SeatAtTable(seated->GetRequestedSeat(), &station, false);
    return requests;
  }

  // Whether the bubble covers the face of the guest, drawn as it is now.
  bool CoversFace(TCustomer& member, const TMask& bubble, TRect* where) {
    const TMask& figure = Figure(member, eOrdered);
    int top = -1;
    for (int y = figure.box.top; y < figure.box.bottom && top < 0; ++y) {
      for (int x = figure.box.left; x < figure.box.right && top < 0; ++x)
        if (figure.Drawn(x, y)) top = y;
    }
    if (top < 0) return false;
    TMask face;
    face.box = TRect(figure.box.left, top + kHairRows, figure.box.right, top + kFaceRows);
    face.alpha.reserve(static_cast<size_t>(face.Width()) * (kFaceRows - kHairRows));
    for (int y = face.box.top; y < face.box.bottom; ++y) {
      for (int x = face.box.left; x < face.box.right; ++x) face.alpha.push_back(figure.AlphaAt(x, y));
    }
    return Overlap(face, bubble, where) > kTouchingPixels;
  }

  // Each guest sits on its chair or stool: most of the lowest row drawn of it lies on it.
  void CheckSeats(const TSeating& seating) {
    for (const TGuest& guest : seating.guests) {
      // A guest without a chair failed when the parties were seated.
      if (!guest.chair) continue;
      const TMask& figure = *guest.figure;
      const TMask& chair = ChairMask(*guest.chair);
      int lowest = -1;
      for (int y = figure.box.bottom - 1; y >= figure.box.top && lowest < 0; --y) {
        for (int x = figure.box.left; x < figure.box.right && lowest < 0; ++x)
          if (figure.Drawn(x, y)) lowest = y;
      }
      int row = 0, on = 0;
      for (int x = figure.box.left; x < figure.box.right && lowest >= 0; ++x) {
        if (!figure.Drawn(x, lowest)) continue;
        ++row;
        on += chair.Drawn(x, lowest) ? 1 : 0;
      }
      const double share = row > 0 ? static_cast<double>(on) / row : 0.0;
      if (share >= kSeatedShare) continue;
      const TPoint at = guest.chair->GetPosition(nullptr);
      Fault(EFault::kSeat,
            seating.name + "'s " + guest.name + " sits off it: " +
                std::to_string(static_cast<int>(share * 100)) + "% of its lowest row, at y " +
                std::to_string(lowest) + ", lies on the " +
                (seating.station->IsTable() ? "chair" : "stool") + " at " + PointText(at),
            TRect(figure.box.left, lowest - 2, figure.box.right, lowest + 3));
    }
  }

  // Nothing of the seating (its signs, drawn over the floor; its request bubbles; its guests,
  // where they are drawn in front) lies over the other's cloth, chairs or number sign.
  void CheckCover(const TSeating& seating, const TSeating& other, const kxtest::TImage& drawn) {
    const std::pair<const char*, const TMask*> parts[] = {
        {"cloth and chairs", other.piece->mask}, {"number sign", other.number}};
    std::vector<std::pair<std::string, const TMask*>> shown = seating.signs;
    shown.insert(shown.end(), seating.requests.begin(), seating.requests.end());
    for (const auto& [sign, mask] : shown) {
      for (const auto& [part, under] : parts) {
        TRect where;
        if (!under || Overlap(*mask, *under, &where) <= kTouchingPixels) continue;
        Fault(EFault::kCover,
              seating.name + "'s " + sign + " covers " + other.name + "'s " + part + " at " +
                  RectText(where),
              where);
      }
    }
    for (const TGuest& guest : seating.guests) {
      TRect where;
      if (guest.key > other.key && other.number &&
          Overlap(*guest.figure, *other.number, &where) > kTouchingPixels) {
        Fault(EFault::kGuestCover,
              seating.name + "'s " + guest.name + " covers " + other.name + "'s number sign at " +
                  RectText(where),
              where);
      }
      // Where the other's furniture shows something else than itself seated and the guest is
      // drawn, and none of the signs drawn over the floor is, the guest covers it.
      const TMask& furniture = *other.piece->mask;
      const TMask& figure = *guest.figure;
      const int left = std::max(furniture.box.left, figure.box.left);
      const int top = std::max(furniture.box.top, figure.box.top);
      const int right = std::min(furniture.box.right, figure.box.right);
      const int bottom = std::min(furniture.box.bottom, figure.box.bottom);
      int count = 0;
      where = TRect(right, bottom, left, top);
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          if (furniture.AlphaAt(x, y) < 255 || !figure.Drawn(x, y)) continue;
          if (other.seated->AlphaAt(x, y) < 255 || SignDrawn(seating, x, y) ||
              SignDrawn(other, x, y))
            continue;
          const auto& own = other.seated->colour[static_cast<size_t>(
              (y - other.seated->box.top) * other.seated->Width() + (x - other.seated->box.left))];
          const auto seen = drawn.At(x, y);
          bool same = true;
          for (int c = 0; c < 3; ++c) same = same && std::abs(seen[c] - own[c]) <= 2;
          if (same) continue;
          ++count;
          where = TRect(std::min(where.left, x), std::min(where.top, y),
                        std::max(where.right, x + 1), std::max(where.bottom, y + 1));
        }
      }
      if (count <= kTouchingPixels) continue;
      Fault(EFault::kGuestCover,
            seating.name + "'s " + guest.name + " covers " + other.name +
                "'s cloth and chairs at " + RectText(where),
            where);
    }
  }

  // Two parties at the bar: the signs of the first, drawn over everything, cover nothing of the
  // other (its guests, whose figures reach two stools up, its signs, its number sign), and each
  // stands nearer the first's stools than the other's, so that a player reads whose it is. The
  // layout check (BundleLayout) keeps the guests' request bubbles off the hearts.
  void CheckBarSigns(const TSeating& seating, const TSeating& other) {
    std::vector<std::pair<std::string, const TMask*>> under = other.signs;
    for (const TGuest& guest : other.guests) under.emplace_back(guest.name, guest.figure);
    under.emplace_back("number sign", other.number);
    for (const auto& [sign, mask] : seating.signs) {
      for (const auto& [part, what] : under) {
        TRect where;
        if (!what || Overlap(*mask, *what, &where) <= kTouchingPixels) continue;
        Fault(EFault::kBarSign,
              seating.name + "'s " + sign + " covers " + other.name + "'s " + part + " at " +
                  RectText(where),
              where);
      }
      const int middle = (mask->box.top + mask->box.bottom) / 2;
      if (RowsToStools(seating, middle) < RowsToStools(other, middle)) continue;
      Fault(EFault::kBarSign,
            seating.name + "'s " + sign + " at " + RectText(mask->box) + " stands by " +
                other.name + "'s stools",
            mask->box);
    }
  }

  // The rows from the line to the stools of the seating's guests as drawn, none level with them.
  int RowsToStools(const TSeating& seating, int y) {
    int top = kScreenH;
    int bottom = 0;
    for (const TGuest& guest : seating.guests) {
      if (!guest.chair) continue;
      const TMask& stool = ChairMask(*guest.chair);
      top = std::min(top, stool.box.top);
      bottom = std::max(bottom, stool.box.bottom);
    }
    if (top >= bottom) return kScreenH;
    return y < top ? top - y : y >= bottom ? y - bottom + 1 : 0;
  }

  // Whether a sign the floor draws over everything (hearts, order bubble) is drawn at the pixel.
  static bool SignDrawn(const TSeating& seating, int x, int y) {
    return std::any_of(seating.signs.begin(), seating.signs.end(),
                       [x, y](const auto& sign) { return sign.second->Drawn(x, y); });
  }

  // The middle of each table's cloth takes a click for that table (the game's own hit test), the
  // guests of every table ready to order, waiting for their food, or asking for dessert.
  void CheckClicks(const std::vector<TSeating>& seatings) {
    const struct {
      EPartyState state;
      const char* text;
    } states[] = {{eReady, "ready to order"},
                  {eOrdered, "waiting for their food"},
                  {eOrderDessert, "asking for dessert"}};
    for (const auto& [state, text] : states) {
      for (const TSeating& seating : seatings) {
        seating.station->GetSeatedParty()->SetState(state);
        seating.station->GetSeatedParty()->Tick(false);
      }
      for (const auto& table : floor.GetTables()) {
        const TPoint middle = sim_test::ClothMiddle(*table);
        IStation* answer = floor.StationAt(middle, nullptr, nullptr);
        if (answer == table.get()) continue;
        std::string to = "nothing";
        if (TEatingStation* seating =
                answer ? floor.FindEatingStation(answer->GetStationId()) : nullptr) {
          to = SeatingName(*seating);
        } else {
          for (const TPiece& piece : pieces) {
            if (answer && piece.station == answer) to = piece.name;
          }
        }
        Fault(EFault::kClick,
              "a click on the middle of " + SeatingName(*table) + "'s cloth at " +
                  PointText(middle) + ", the guests " + text + ", goes to " + to,
              TRect(middle.x - 4, middle.y - 4, middle.x + 4, middle.y + 4));
      }
    }
    for (const TSeating& seating : seatings) {
      seating.station->GetSeatedParty()->SetState(eReady);
      seating.station->GetSeatedParty()->Tick(false);
    }
  }

  // The floor as a full day shows it, with what failed framed in red.
  void KeepPicture() {
    const std::vector<TFoodStation*>& slots = floor.GetFoodCounters();
    for (size_t k = 0; k < slots.size() && !dishes.empty(); ++k)
      PutDish(slots[k], dishes[k % dishes.size()]);
    kxtest::TImage image =
        service_test::ServiceTest::Frame(kScreenW, kScreenH, [this] { game.Draw(); });
    for (TFoodStation* slot : slots) slot->Clear();
    for (const TFault& fault : faults) {
      const TRect& r = fault.where;
      for (int x = std::max(0, r.left - 2); x < std::min(kScreenW, r.right + 2); ++x) {
        for (const int y : {r.top - 2, r.top - 1, r.bottom, r.bottom + 1})
          if (y >= 0 && y < kScreenH) image.Set(x, y, {255, 0, 0, 255});
      }
      for (int y = std::max(0, r.top - 2); y < std::min(kScreenH, r.bottom + 2); ++y) {
        for (const int x : {r.left - 2, r.left - 1, r.right, r.right + 1})
          if (x >= 0 && x < kScreenW) image.Set(x, y, {255, 0, 0, 255});
      }
    }
    picture = std::move(image);
  }

 public:
  kxtest::TImage picture;

 private:
  std::string name;
  std::string restaurant;
  TGame& game;
  TGameFloor& floor;
  TMaskCache& cache;
  std::vector<FW51::str> dishes;
  // The kinds of guest the level brings.
  std::vector<std::string> guestTypes;
  std::vector<TPiece> pieces;
  std::vector<TFault> faults;
  // The closed sign as drawn; null without one.
  const TMask* closedSign = nullptr;
  // The stand spots looked at, by what they serve and where.
  std::set<std::string> standSpots;
};

}  // namespace

std::vector<TEatingStation*> SeatParties(TGameFloor& floor, int firstId, int (*colour)(int),
                                         const std::string& type) {
  const TLevelManager& manager = *floor.GetLevelManager();
  int id = firstId;
  std::set<const TEatingStation*> refused;
  for (;;) {
    TEatingStation* free = nullptr;
    for (TEatingStation* station : floor.GetEatingStations()) {
      if (!station->GetSeatedParty() && station->GetSeatCount() > 0 && !refused.count(station))
        free = station;
    }
    if (!free) break;
    std::vector<int> colours;
    for (int k = 0; k < std::min({free->GetSeatCount(), kLargestParty, TParty::kMaxMembers}); ++k)
      colours.push_back(colour(k));
    auto party = std::make_unique<TParty>(++id, colours, 0, true, type.c_str(),
                                          &manager.GetCustomerTypes(), TLevelManager::kDefaultDish);
    floor.GetWaitingLine().push_back(party.get());
    floor.GetParties().push_back(std::move(party));
    floor.SeatParty(0, id, free->GetStationId(), 0);
    if (!free->GetSeatedParty()) refused.insert(free);
  }
  std::vector<TEatingStation*> left;
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (!station->GetSeatedParty()) left.push_back(station);
  }
  return left;
}

std::string FaultList(const std::vector<TFault>& faults) {
  std::string text;
  for (const TFault& fault : faults) text += "\n  " + fault.text;
  return text;
}

std::vector<TFault> CheckFloor(const std::string& name, const std::string& restaurant,
                               TGame& game, TMaskCache& cache, std::vector<FW51::str> dishes,
                               std::vector<std::string> guestTypes, kxtest::TImage& picture) {
  TFloorCheck check(name, restaurant, game, cache, std::move(dishes), std::move(guestTypes));
  std::vector<TFault> faults = check.Run();
  picture = std::move(check.picture);
  return faults;
}

}  // namespace floor_check
