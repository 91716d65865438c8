// The floor check of the bundle: every floor a player meets (each story day of each restaurant,
// each extra level, each endless difficulty with every table its upgrades add and the bench,
// drinks and podium they buy), opened as the game opens it, its furniture and stations drawn
// one by one and read back. A floor passes when no two pieces overlap as drawn, every chair
// shows most of itself on the drawn floor, the heroine starts on the floor she walks with her
// figure clear of furniture, every place of a full waiting line (six parties of six) stands on
// the waiting carpet clear of furniture, and no bubble of a seated party (its order, a member's
// request) lies over a station or a counter slot the player clicks. With a party at every table
// and on every stool of the bar, each showing its hearts, its order bubble, its number sign and
// every request bubble its guests can show: nothing of one table (its guests, hearts or
// bubbles) covers another table's cloth, chairs or number sign, no request bubble covers the
// face of the guest who asks, the middle of every table's cloth answers a click for that table,
// and every guest sits on its chair or stool. The heroine's stand spot at every table and
// station is on the floor she walks, her figure there clear of every other table as drawn; the
// closed sign stands clear of the furniture and the guests. Every floor of a restaurant as a
// full day shows it is kept half size on one sheet, build/<preset>/artifacts/floors/
// <restaurant>.png, for a person to look at; a floor that fails is kept whole beside it, what
// fails framed in red. The known-bad floors, copies of the bundle's files with one thing changed
// to what a player must not meet, fail naming what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/xml_document.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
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
#include "game/testing/session_test_support.h"
#include "game/testing/sim_test_support.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
// Groups of pieces never on the floor together: the bench's two looks, a counter slot's dishes.
constexpr int kBenchGroup = 0;
constexpr int kSlotGroups = 1;
// A pixel counts as drawn where the drawing covers half of it or more.
constexpr int kDrawnAlpha = 128;
// What may touch without counting: the anti-aliased rims of two outlines side by side.
constexpr int kTouchingPixels = 6;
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
constexpr const char* kFolder = "floors";
constexpr const char* kStoryRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
constexpr int kStoryDays = 10;
constexpr int kEndlessDifficulties = 3;
constexpr const char* kExtraLevelFolder = "config/levels";
// More groups than a level brings, and a wait longer than any between two of them.
constexpr int kMostGroups = 200;
constexpr float kHour = 3600.0f;

// What a drawing puts on the screen, cut to the rectangle of the pixels it touches: each
// pixel's alpha, and its colour over black.
struct TMask {
  TRect box;
  std::vector<uint8_t> alpha;
  std::vector<std::array<uint8_t, 3>> colour;

  bool IsEmpty() const { return box.right <= box.left || box.bottom <= box.top; }
  int Width() const { return box.right - box.left; }
  uint8_t AlphaAt(int x, int y) const {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return 0;
    return alpha[static_cast<size_t>((y - box.top) * Width() + (x - box.left))];
  }
  bool Drawn(int x, int y) const { return AlphaAt(x, y) >= kDrawnAlpha; }
};

// The drawing alone, over black and over white, read back: where the two differ the drawing
// lets the background through.
// The drawing alone over magenta, whose green is none, then over white, whose green is full:
// what the drawing lets through of the background is its green's rise between the two. Only the
// rectangle of what it changed on magenta is read back the second time.
TMask Drawn(const std::function<void()>& draw) {
  service_test::ServiceTest::DrawFrame(kScreenW, kScreenH, draw,
                                       FW51::TColor(1.0f, 0.0f, 1.0f, 1.0f));
  const kxtest::TImage keyed = kxtest::ReadPixels(0, 0, kScreenW, kScreenH);
  // GL's rows: the bottom one first.
  const auto index = [](const kxtest::TImage& image, int x, int y) {
    return (static_cast<size_t>(image.height - 1 - y) * image.width + static_cast<size_t>(x)) * 4;
  };
  int left = kScreenW, top = kScreenH, right = 0, bottom = 0;
  const uint8_t* k = keyed.rgba.data();
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const size_t i = index(keyed, x, y);
      if (k[i] == 255 && k[i + 1] == 0 && k[i + 2] == 255) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  TMask mask;
  if (right <= left) return mask;
  mask.box = TRect(left, top, right, bottom);
  service_test::ServiceTest::DrawFrame(kScreenW, kScreenH, draw,
                                       FW51::TColor(1.0f, 1.0f, 1.0f, 1.0f));
  const kxtest::TImage white =
      kxtest::ReadPixels(left, kScreenH - bottom, right - left, bottom - top);
  mask.alpha.reserve(static_cast<size_t>(right - left) * (bottom - top));
  mask.colour.reserve(mask.alpha.capacity());
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const size_t i = index(keyed, x, y);
      const size_t j = index(white, x - left, y - top);
      const int through = std::clamp(white.rgba[j + 1] - k[i + 1], 0, 255);
      mask.alpha.push_back(static_cast<uint8_t>(255 - through));
      mask.colour.push_back({k[i], k[i + 1], k[i + 2]});
    }
  }
  return mask;
}

// The pixels both draw, and the rectangle around them.
int Overlap(const TMask& a, const TMask& b, TRect* where = nullptr) {
  const int left = std::max(a.box.left, b.box.left);
  const int top = std::max(a.box.top, b.box.top);
  const int right = std::min(a.box.right, b.box.right);
  const int bottom = std::min(a.box.bottom, b.box.bottom);
  int count = 0;
  TRect around(right, bottom, left, top);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!a.Drawn(x, y) || !b.Drawn(x, y)) continue;
      ++count;
      around = TRect(std::min(around.left, x), std::min(around.top, y),
                     std::max(around.right, x + 1), std::max(around.bottom, y + 1));
    }
  }
  if (where) *where = around;
  return count;
}

// The pixels the mask draws inside the rectangle.
int DrawnInside(const TMask& mask, const TRect& rect, TRect* where = nullptr) {
  TMask box;
  box.box = rect;
  box.alpha.assign(static_cast<size_t>(rect.right - rect.left) * (rect.bottom - rect.top), 255);
  return rect.right > rect.left && rect.bottom > rect.top ? Overlap(mask, box, where) : 0;
}

std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

std::string PointText(const TPoint& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// What the check says of a floor.
enum class EFault {
  kOverlap,
  kHiddenChair,
  kHeroineSpot,
  kLinePlace,
  kBubble,
  // Something of one table over another table's cloth, chairs or number sign.
  kCover,
  // A request bubble over the face of the guest who asks.
  kFace,
  // The middle of a table's cloth takes a click for another table, or none.
  kClick,
  // A guest not on the chair or stool it was given.
  kSeat,
  // The heroine's stand spot at a table or station off the floor or over another table.
  kStandSpot,
  // The closed sign under the furniture or the guests.
  kClosedSign,
};

struct TFault {
  EFault kind;
  std::string text;
  TRect where;
};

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

// Every request bubble the guests of a level show at a station, and the guests whose face one
// covers.
struct TRequests {
  std::vector<std::pair<std::string, const TMask*>> bubbles;
  std::vector<std::pair<std::string, TRect>> faces;
};

// Every drawing read back, by its key, for all floors of the run.
class TMaskCache {
 public:
  // What a station's guests show when they ask for something, worked out once for each look of
  // the station and kinds of guest.
  const TRequests& GetRequests(const std::string& key, const std::function<TRequests()>& show) {
    auto it = requests.find(key);
    if (it == requests.end()) it = requests.emplace(key, show()).first;
    return it->second;
  }

  const TMask& Get(const std::string& key, const std::function<void()>& draw) {
    auto it = masks.find(key);
    if (it == masks.end()) it = masks.emplace(key, Drawn(draw)).first;
    return it->second;
  }

  // A drawing that looks the same wherever it stands (a figure, a bubble, a row of hearts): read
  // where it is first asked for, moved to the others.
  const TMask& GetMoved(const std::string& look, const TPoint& at,
                        const std::function<void()>& draw) {
    const std::string key = look + "@" + PointText(at);
    auto it = masks.find(key);
    if (it != masks.end()) return it->second;
    auto first = looks.find(look);
    if (first == looks.end()) first = looks.emplace(look, std::make_pair(at, Drawn(draw))).first;
    TMask moved = first->second.second;
    const int dx = at.x - first->second.first.x;
    const int dy = at.y - first->second.first.y;
    moved.box = TRect(moved.box.left + dx, moved.box.top + dy, moved.box.right + dx,
                      moved.box.bottom + dy);
    return masks.emplace(key, std::move(moved)).first->second;
  }

 private:
  std::map<std::string, TMask> masks;
  std::map<std::string, std::pair<TPoint, TMask>> looks;
  std::map<std::string, TRequests> requests;
};

std::string Key(const std::string& restaurant, const std::string& what, const TPoint& at) {
  return restaurant + "/" + what + "@" + PointText(at);
}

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
    heroine->Tick();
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
    if (!scene.GetCarpet()) return nullptr;
    return &cache.Get(Key(restaurant, "carpet", TPoint()), [&scene] { scene.DrawCarpet(); });
  }

  // A party of as many guests as each eating station seats (six at most) at every one of them.
  void SeatEveryStation() {
    const TLevelManager& manager = *floor.GetLevelManager();
    int id = kSeatedPartyIds;
    for (int guard = 0; guard < 32; ++guard) {
      TEatingStation* free = nullptr;
      for (TEatingStation* station : floor.GetEatingStations()) {
        if (!station->GetSeatedParty() && station->GetSeatCount() > 0) free = station;
      }
      if (!free) break;
      const int guests = std::min({free->GetSeatCount(), kLargestParty, TParty::kMaxMembers});
      auto party = std::make_unique<TParty>(++id, std::vector<int>(guests, 0), 0, true, "default",
                                            &manager.GetCustomerTypes(),
                                            TLevelManager::kDefaultDish);
      floor.GetWaitingLine().push_back(party.get());
      floor.GetParties().push_back(std::move(party));
      floor.SeatParty(0, id, free->GetStationId(), 0);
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
        if (&other == &seating || other.piece == seating.piece) continue;
        CheckCover(seating, other, drawn);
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
        Fault(EFault::kCover,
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
      Fault(EFault::kCover,
            seating.name + "'s " + guest.name + " covers " + other.name +
                "'s cloth and chairs at " + RectText(where),
            where);
    }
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

// Floors are opened as the game opens them: a restaurant's story days one after another in one
// game window, as a player goes from day to day; its endless difficulties in another, with
// every upgrade that places something bought; each extra level on its own.
class BundleFloorsTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    nullArt.reset();
    catalog.reset();
    ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/setup.xml"));
    platform->GetStringTable()->Load("strings.xml");
    ASSERT_TRUE(TDish::LoadDishTables());
    std::filesystem::create_directories(kxtest::ArtifactDir() + "/" + kFolder);
  }
  void TearDown() override {
    CloseGame();
    TRestaurantList::DestroyInstance();
    SimTest::TearDown();
  }

  // What the level's guests order, and the kinds of guest it brings: its schedule run through on
  // a level manager of its own; in endless, the endless list of dishes and the guests of every
  // stage of its definition.
  struct TLevelGuests {
    std::vector<FW51::str> dishes;
    std::vector<std::string> types;
  };
  TLevelGuests LevelGuests() {
    TLevelGuests guests;
    std::set<std::string> types;
    if (Session().GetCurrentGameMode() == TGameSession::kEndlessMode) {
      guests.dishes = floor->GetLevelManager()->GetEndlessDishes();
      FW51::TXmlDocument document;
      document.LoadFileByName(FW51::Format(TLevelManager::kEndlessFile,
                                           Session().GetCurrentRestaurantFolder().c_str()));
      const TiXmlElement* root = document.FirstChildElement("dataroot");
      for (const TiXmlElement* level = root ? root->FirstChildElement() : nullptr; level;
           level = level->NextSiblingElement()) {
        const TiXmlElement* number = level->FirstChildElement("level");
        if (!number || !number->GetText() ||
            std::atoi(number->GetText()) != Session().GetCurrentLevel() + 1)
          continue;
        for (const TiXmlElement* child = level->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
          if (std::string(child->Value()).rfind("group", 0) == 0 && child->GetText())
            types.insert(child->GetText());
        }
      }
    } else {
      TLevelManager manager(TGameSession::kStoryMode);
      std::set<std::string> names;
      TWaitingLine line;
      TPartyList parties;
      manager.StartSchedule();
      // Each step long enough for the next group to come.
      for (int group = 0; group < kMostGroups && !manager.IsScheduleDone(); ++group) {
        const std::string type = manager.GetGroupType().c_str();
        if (!type.empty() && type.find("powerup") == std::string::npos) types.insert(type);
        manager.UpdateSchedule(kHour, line, parties, false);
      }
      for (const auto& party : parties) {
        if (party->GetOrder()) names.insert(party->GetOrder()->GetName().c_str());
      }
      for (const std::string& name : names) guests.dishes.emplace_back(name.c_str());
    }
    guests.types.assign(types.begin(), types.end());
    // The art of each kind of guest stays loaded for the rest of the restaurant's floors: the
    // check seats many parties of each kind.
    const TCustomerTypeTable* table = &floor->GetLevelManager()->GetCustomerTypes();
    for (const std::string& type : guests.types) {
      if (!keptArtTypes.insert(type).second) continue;
      const TParty party(0, std::vector<int>(TParty::kMaxMembers, 0), 0, true, type.c_str(), table,
                         TLevelManager::kDefaultDish);
      for (const auto& member : party.GetMembers()) keptArt.push_back(member->GetArt());
    }
    return guests;
  }

  // The floor open in the game window, checked; its picture kept for the contact sheet, and
  // whole when something failed.
  std::vector<TFault> CheckOpenFloor(const std::string& name) {
    TLevelGuests guests = LevelGuests();
    TFloorCheck check(name, restaurant, *game, cache, std::move(guests.dishes),
                      std::move(guests.types));
    std::vector<TFault> faults = check.Run();
    if (!faults.empty()) {
      kxtest::SavePng(kxtest::ArtifactDir() + "/" + kFolder + "/" + name + ".png", check.picture);
    }
    pictures.emplace_back(name, kxtest::Shrink(check.picture, 2));
    return faults;
  }

  // The level of the index anew in the same game window, as the game moves on to it.
  void NextLevel(int level) {
    Session().SetCurrentLevel(level);
    floor->GetLevelManager()->ReloadLevel();
    Reset();
  }

  // The restaurant's story days, its endless difficulties with every table the upgrades add,
  // and the extra levels played there.
  std::vector<TFault> CheckRestaurant(const std::string& name) {
    std::vector<TFault> faults;
    const auto add = [&faults](const std::vector<TFault>& more) {
      faults.insert(faults.end(), more.begin(), more.end());
    };
    restaurant = name;
    Session().SetLevelMode(0);
    for (int day = 1; day <= kStoryDays; ++day) {
      if (day == 1) {
        StartLevel(0, TGameSession::kStoryMode);
      } else {
        NextLevel(day - 1);
      }
      add(CheckOpenFloor(name + "_day" + std::to_string(day)));
    }
    for (int difficulty = 1; difficulty <= kEndlessDifficulties; ++difficulty) {
      if (difficulty == 1) {
        StartLevel(0, TGameSession::kEndlessMode);
      } else {
        NextLevel(difficulty - 1);
      }
      while (game->HasNextLayout()) game->AddNextLayoutTables();
      game->EnableBench(1.0f, false);
      game->EnableDrinkStation(10.0f, 1);
      game->EnablePodium(10.0f, 10.0f, 1.0f, 1, 1);
      add(CheckOpenFloor(name + "_endless" + std::to_string(difficulty)));
    }
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(kxtest::AssetDir()) / kExtraLevelFolder)) {
      if (entry.path().extension() != ".xml") continue;
      const std::string path =
          std::string("assets/") + kExtraLevelFolder + "/" + entry.path().filename().string();
      EXPECT_TRUE(Session().SetLevelFile(path.c_str())) << path;
      if (Session().GetCurrentRestaurant() != FW51::str(name.c_str())) continue;
      Session().SetLevelMode(1);
      StartLevel(0, TGameSession::kStoryMode);
      add(CheckOpenFloor(entry.path().stem().string()));
      Session().SetLevelMode(0);
    }
    KeepContactSheet(name);
    ReleaseArt();
    return faults;
  }

  // One story day of the restaurant, alone in a game window; its picture kept under the name.
  std::vector<TFault> CheckStoryDay(const std::string& name, int day,
                                    const std::string& pictureName) {
    restaurant = name;
    Session().SetLevelMode(0);
    StartLevel(day - 1, TGameSession::kStoryMode);
    return CheckOpenFloor(pictureName);
  }

  // Every floor checked, half size, four to a row.
  void KeepContactSheet(const std::string& name) {
    if (pictures.empty()) return;
    constexpr int kColumns = 4;
    const int w = pictures.front().second.width;
    const int h = pictures.front().second.height;
    const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
    kxtest::TImage sheet(w * kColumns, h * rows);
    for (size_t k = 0; k < pictures.size(); ++k) {
      const kxtest::TImage& picture = pictures[k].second;
      const int left = static_cast<int>(k % kColumns) * w;
      const int top = static_cast<int>(k / kColumns) * h;
      for (int y = 0; y < h; ++y) {
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(y) * w * 4, w * 4,
                    sheet.rgba.begin() +
                        (static_cast<std::ptrdiff_t>(top + y) * sheet.width + left) * 4);
      }
    }
    kxtest::SavePng(kxtest::ArtifactDir() + "/" + kFolder + "/" + name + ".png", sheet);
    pictures.clear();
  }

  // Lets the art go while the GL context is there.
  void ReleaseArt() {
    keptArt.clear();
    keptArtTypes.clear();
  }

  TMaskCache cache;
  std::vector<std::pair<std::string, kxtest::TImage>> pictures;
  std::vector<TCustomerArt> keptArt;
  std::set<std::string> keptArtTypes;
};

std::string FaultList(const std::vector<TFault>& faults) {
  std::string text;
  for (const TFault& fault : faults) text += "\n  " + fault.text;
  return text;
}

class BundleFloorsRestaurantTest : public BundleFloorsTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(BundleFloorsRestaurantTest, EveryFloorStandsAsDrawn) {
  kxtest::TScopedGLContext context{kScreenW, kScreenH};
  ASSERT_TRUE(context.IsValid());
  const std::vector<TFault> faults = CheckRestaurant(GetParam());
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << FaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleFloorsRestaurantTest, ::testing::ValuesIn(kStoryRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Floors that do not stand as drawn: copies of the bundle's own files with one thing changed to
// what a player must not meet. Each must fail, naming what is wrong.
struct TAssetChange {
  const char* file;  // under the assets
  const char* from;  // the text of the file replaced; null: its whole layout
  const char* to;
};
// A named point of an animation's frame moved, on the animation as the game has loaded it.
struct TPointChange {
  const char* animation;
  int frame;
  const char* point;
  int x;
  int y;
};
struct TKnownBadFloor {
  const char* what;  // names its picture too
  const char* restaurant;
  std::vector<TAssetChange> changes;
  std::vector<TPointChange> points;
  int day;
  EFault fault;
  const char* named;  // a fault of that kind names it
};

// The diner's last day with its table for four against the bar and the heroine's start spot on
// that table's top.
constexpr const char kTableForFourAgainstTheBar[] = R"(
dysropSh--------
----------------
----------------
................
...r&lt;...........
...g..g4y.......
...b..g4y.......
...y............
...r.......p6b..
...g.......p6b..
...b.......p6b..
...y............
........r2g.....
    )";
// Two tables for two in the row under the counter: their order bubbles lie over a dish on the
// counter and over the drink station.
constexpr const char kTablesUnderTheCounter[] = R"(
d---------------
----------------
----------------
................
...r2b....g2y...
................
................
................
...b2y....r4b...
..........r4b...
................
................
................
    )";
// A table for two whose right chair stands on the cloth of the table for four beside it: drawn
// by the line its feet stand on, the chair shows over the cloth.
constexpr const char kChairOnTheNextTable[] = R"(
d---------------
----------------
----------------
................
................
................
................
...r2b.g4y......
.......g4y......
................
................
................
................
    )";
// Tables for four three rows under the tables for two: the lower left one's order bubble lies on
// the middle of the cloth of the table for two above it.
constexpr const char kTablesForFourCloseUnder[] = R"(
dy--------------
----------------
----------------
................
................
...r2b....g2y...
................
...g4y..........
...g4y....r4b...
..........r4b...
................
................
................
    )";
// A third table for two below and between the first two: the heroine serving it stands in the
// left chair of the table above.
constexpr const char kTableBetweenAndBelow[] = R"(
----------------
----------------
----------------
................
................
...r2b.....g2y..
................
.........b2g....
................
................
................
................
................
    )";
// Two columns of tables for two three rows apart: the heroine serving a lower one stands on the
// top of the one above.
constexpr const char kColumnsThreeRowsApart[] = R"(
----------------
----------------
----------------
................
................
...r2b....g2y...
................
................
...b2y....p2r...
................
................
................
................
    )";
// Toshiro's sixth day with its front table for two moved right and up, its right chair where
// the drummer the phone hires plays, who is drawn over the floor's furniture.
constexpr const char kChairUnderTheDrummer[] = R"(
dysropS---------
----------------
----------------
................
................
.......b2r......
.p4y............
.p4y............
................
................
..........r6p...
...y2g....r6p...
..........r6p...
    )";

constexpr TAssetChange kTableAgainstTheBar{"restaurants/diner/levels/level_010.xml", nullptr,
                                           kTableForFourAgainstTheBar};
constexpr TAssetChange kStartOnTheTable{"restaurants/diner/setup.xml", R"(<nelo1 x="880" y="430"/>)",
                                        R"(<nelo1 x="580" y="410"/>)"};
constexpr TAssetChange kFourthDayUnderTheCounter{"restaurants/diner/levels/level_004.xml", nullptr,
                                                 kTablesUnderTheCounter};

const TKnownBadFloor kKnownBadFloors[] = {
    {"the last day's tables", "diner", {kTableAgainstTheBar, kStartOnTheTable}, {}, 10,
     EFault::kOverlap, "table 1 and the bar"},
    {"the last day's start spot", "diner", {kTableAgainstTheBar, kStartOnTheTable}, {}, 10,
     EFault::kHeroineSpot, "the heroine starts at (580, 410) over table 1"},
    {"an order bubble over a dish", "diner", {kFourthDayUnderTheCounter}, {}, 4, EFault::kBubble,
     "table 2's order bubble"},
    {"a bubble over the drink station", "diner", {kFourthDayUnderTheCounter}, {}, 4,
     EFault::kBubble, "covers the drink station"},
    {"the line's front",
     "diner",
     {{"restaurants/diner/setup.xml", R"(<queue x="62" y="550")", R"(<queue x="90" y="636")"}},
     {},
     1,
     EFault::kLinePlace,
     "off the carpet"},
    {"a chair on the next table",
     "diner",
     {{"restaurants/diner/levels/level_004.xml", nullptr, kChairOnTheNextTable}},
     {},
     4,
     EFault::kOverlap,
     "table 1 and table 2"},
    {"a chair under the drummer",
     "toshiros",
     {{"restaurants/toshiros/levels/level_006.xml", nullptr, kChairUnderTheDrummer}},
     {},
     6,
     EFault::kHiddenChair,
     "table 4's chair 2"},
    {"an order bubble on the table for two",
     "diner",
     {{"restaurants/diner/levels/level_005.xml", nullptr, kTablesForFourCloseUnder}},
     {},
     5,
     EFault::kCover,
     "table 3's order bubble covers table 1's cloth and chairs"},
    {"a stand spot in a chair",
     "diner",
     {{"restaurants/diner/levels/level_002.xml", nullptr, kTableBetweenAndBelow}},
     {},
     2,
     EFault::kStandSpot,
     "table 3's stand spot (672, 448) puts the heroine over table 2"},
    {"a stand spot on a table top",
     "diner",
     {{"restaurants/diner/levels/level_003.xml", nullptr, kColumnsThreeRowsApart}},
     {},
     3,
     EFault::kStandSpot,
     "table 3's stand spot (452, 496) puts the heroine over table 1"},
    // A guest's own sit offset and the restaurant's chair offset that leave the tables' guests
    // where they sit but, at the bar, whose chair offset is its own, put the guests above their
    // stools.
    {"the bar's guests over their stools",
     "diner",
     {{"restaurants/diner/setup.xml", R"(<sitoffset x="-13" y="-33"/>)",
       R"(<sitoffset x="0" y="-18"/>)"}},
     {{"customers/guest/anim", 0, "sit_offset", -4, 12}},
     10,
     EFault::kSeat,
     "the bar's seats A's guest on stool 1 sits off it"},
};

// The file of the test's bundle, its text replaced (a whole layout when from is null).
void ChangeAsset(const std::string& name, const char* from, const char* to) {
  const std::string path = kxtest::AssetDir() + "/" + name;
  std::string text;
  ASSERT_TRUE(kxtest::ReadFile(path, text)) << path;
  if (from) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << name << " holds " << from;
    text.replace(at, std::strlen(from), to);
  } else {
    const size_t open = text.find("<layout>");
    const size_t close = text.find("</layout>");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << name;
    text.replace(open + std::strlen("<layout>"), close - open - std::strlen("<layout>"), to);
  }
  ASSERT_TRUE(kxtest::WriteFile(path, text)) << path;
}

// The point of the animation's frame, on the animation the game has loaded (kept loaded while
// held); null when it has none.
FW51::TFramePoint* FramePoint(const std::shared_ptr<FW51::TAnimatedTexture>& animation,
                              const TPointChange& change) {
  if (!animation) return nullptr;
  std::vector<FW51::TAnimationFrame>& frames = animation->GetData().frames;
  if (change.frame < 0 || change.frame >= static_cast<int>(frames.size())) return nullptr;
  for (FW51::TFramePoint& point : frames[static_cast<size_t>(change.frame)].points) {
    if (point.name == FW51::str(change.point)) return &point;
  }
  return nullptr;
}

using BundleFloorsKnownBad = BundleFloorsTest;

TEST_F(BundleFloorsKnownBad, EachFailsNamingWhatIsWrong) {
  kxtest::TScopedGLContext context{kScreenW, kScreenH};
  ASSERT_TRUE(context.IsValid());
  for (const TKnownBadFloor& bad : kKnownBadFloors) {
    SCOPED_TRACE(bad.what);
    std::map<std::string, std::string> kept;
    for (const TAssetChange& change : bad.changes) {
      ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + change.file, kept[change.file]))
          << change.file;
      ChangeAsset(change.file, change.from, change.to);
    }
    // The animations changed stay loaded, and so changed, until the floor is checked.
    std::vector<std::shared_ptr<FW51::TAnimatedTexture>> held;
    std::vector<std::pair<FW51::TFramePoint*, FW51::TFramePoint>> moved;
    for (const TPointChange& change : bad.points) {
      held.push_back(FW51::TAnimatedTexture::Get(change.animation, true));
      FW51::TFramePoint* point = FramePoint(held.back(), change);
      ASSERT_NE(point, nullptr) << change.animation << " " << change.point;
      moved.emplace_back(point, *point);
      point->x = change.x;
      point->y = change.y;
    }
    std::string picture = std::string("known_bad ") + bad.what;
    std::replace(picture.begin(), picture.end(), ' ', '_');
    std::replace(picture.begin(), picture.end(), '\'', '_');
    const std::vector<TFault> faults = CheckStoryDay(bad.restaurant, bad.day, picture);
    for (const auto& [point, was] : moved) *point = was;
    for (const auto& [file, text] : kept)
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + file, text)) << file;
    const bool named = std::any_of(faults.begin(), faults.end(), [&bad](const TFault& fault) {
      return fault.kind == bad.fault && fault.text.find(bad.named) != std::string::npos;
    });
    EXPECT_TRUE(named) << "no fault names \"" << bad.named << "\":" << FaultList(faults);
  }
  KeepContactSheet("known_bad");
  ReleaseArt();
}

}  // namespace
