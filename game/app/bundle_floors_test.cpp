// The floor check of the bundle: every floor a player meets (each story day of each restaurant,
// each extra level, each endless difficulty with every table its upgrades add and the bench,
// drinks and podium they buy), opened as the game opens it, its furniture and stations drawn
// one by one and read back. A floor passes when no two pieces overlap as drawn, every chair
// shows most of itself on the drawn floor, the heroine starts on the floor she walks with her
// figure clear of furniture, every place of a full waiting line (six parties of six) stands on
// the waiting carpet clear of furniture, and no bubble of a seated party (its order, a member's
// request) lies over a station or a counter slot the player clicks. Every floor of a restaurant
// as a full day shows it is kept half size on one sheet, build/<preset>/artifacts/floors/
// <restaurant>.png, for a person to look at; a floor that fails is kept whole beside it, what
// fails framed in red. The known-bad floors (the diner's last day as it stood, its fourth day
// whose bubbles covered the counter, the line's front as it stood, a chair on the next table's
// cloth) fail naming what is wrong.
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
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/sim/customer.h"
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
#include "render/texture.h"
#include "sprites/animated_sprite.h"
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
enum class EFault { kOverlap, kHiddenChair, kHeroineSpot, kLinePlace, kBubble };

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
};

// Every drawing read back, by its key, for all floors of the run.
class TMaskCache {
 public:
  const TMask& Get(const std::string& key, const std::function<void()>& draw) {
    auto it = masks.find(key);
    if (it == masks.end()) it = masks.emplace(key, Drawn(draw)).first;
    return it->second;
  }

 private:
  std::map<std::string, TMask> masks;
};

std::string Key(const std::string& restaurant, const std::string& what, const TPoint& at) {
  return restaurant + "/" + what + "@" + PointText(at);
}

// One floor opened as the game opens it, and the check of it.
class TFloorCheck {
 public:
  TFloorCheck(std::string name, std::string restaurant, TGame& game, TMaskCache& cache,
              std::vector<FW51::str> dishes)
      : name(std::move(name)),
        restaurant(std::move(restaurant)),
        game(game),
        floor(*game.GetFloor()),
        cache(cache),
        dishes(std::move(dishes)) {}

  std::vector<TFault> Run() {
    CollectPieces();
    CheckOverlaps();
    CheckChairs();
    CheckHeroine();
    CheckLine();
    CheckBubbles();
    KeepPicture();
    return faults;
  }

 private:
  void Fault(EFault kind, const std::string& text, const TRect& where) {
    faults.push_back({kind, name + ": " + text, where});
  }

  void Add(std::string pieceName, std::string key, std::function<void()> draw, bool clicked = true,
           int group = -1) {
    TPiece piece{std::move(pieceName), std::move(key), std::move(draw), clicked, group, nullptr};
    piece.mask = &cache.Get(piece.key, piece.draw);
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

  // A table's look: its size, place, chair colours and upgrade.
  static std::string TableKey(TEatingStation& table) {
    std::string key = "table" + std::to_string(table.GetSeatCount()) + "@" +
                      PointText(table.GetPosition()) + " chairs";
    for (TChair* chair : table.GetChairDrawList()) key += std::to_string(chair->GetColor());
    if (const auto& art = table.GetArt()) key += " " + std::string(art->GetName().c_str());
    return key;
  }

  void CollectPieces() {
    for (const auto& table : floor.GetTables()) {
      TEatingStation* station = table.get();
      Add(
          "table " + std::to_string(station->GetTableId() + 1),
          restaurant + "/" + TableKey(*station), [station] { stations_test::DrawSeated(*station); },
          false);
    }
    if (TBar* bar = floor.GetBar()) {
      Add("the bar", Key(restaurant, "bar", TPoint(bar->GetBounds().left, bar->GetBounds().top)),
          [bar] { bar->Draw(); }, false);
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
          [station] { station->Draw(); });
    }
    // The performer the phone hires stands on the floor while on duty.
    TEntertainer* entertainer = floor.GetEntertainer();
    const bool phone = std::any_of(pieces.begin(), pieces.end(),
                                   [](const TPiece& piece) { return piece.name == "the phone"; });
    if (phone && entertainer && entertainer->HasArt()) {
      entertainer->Start(1.0f);
      Add("the entertainer", Key(restaurant, "entertainer " + marks, entertainer->GetStandPoint()),
          [entertainer] { entertainer->Draw(); }, false);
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
            [slot] { slot->Draw(); }, true, kSlotGroups + slotNumber);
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
        bool mirrored = false;
        const TPoint at = chair->GetPosition(&mirrored);
        const auto& art = chair->GetChairArt(chair->GetColor());
        const std::string key = Key(restaurant,
                                    std::string("chair ") + (art ? art->GetName().c_str() : "") +
                                        (mirrored ? " mirrored" : ""),
                                    at);
        const TMask& mask = cache.Get(key, [chair] { chair->Draw(); });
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
    std::vector<std::pair<std::string, const TMask*>> figures{
        {"the heroine", &cache.Get(Key(restaurant, "heroine", spot), [heroine] { heroine->Draw(); })}};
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
    SeatEveryStation();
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
  std::vector<TPiece> pieces;
  std::vector<TFault> faults;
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

  // The dishes the level's guests order: its schedule run through on a level manager of its
  // own, or the endless list.
  std::vector<FW51::str> Dishes() {
    if (Session().GetCurrentGameMode() == TGameSession::kEndlessMode)
      return floor->GetLevelManager()->GetEndlessDishes();
    TLevelManager manager(TGameSession::kStoryMode);
    std::set<std::string> names;
    TWaitingLine line;
    TPartyList parties;
    manager.StartSchedule();
    // Each step long enough for the next group to come.
    for (int group = 0; group < kMostGroups && !manager.IsScheduleDone(); ++group)
      manager.UpdateSchedule(kHour, line, parties, false);
    for (const auto& party : parties) {
      if (party->GetOrder()) names.insert(party->GetOrder()->GetName().c_str());
    }
    std::vector<FW51::str> dishes;
    for (const std::string& name : names) dishes.emplace_back(name.c_str());
    return dishes;
  }

  // The floor open in the game window, checked; its picture kept for the contact sheet, and
  // whole when something failed.
  std::vector<TFault> CheckOpenFloor(const std::string& name) {
    TFloorCheck check(name, restaurant, *game, cache, Dishes());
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

  TMaskCache cache;
  std::vector<std::pair<std::string, kxtest::TImage>> pictures;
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

// Floors that do not stand as drawn: copies of the bundle's own files with one thing changed
// back to what it was, or a fixture of two tables. Each must fail, naming what is wrong.
struct TAssetChange {
  const char* file;  // under the diner's folder
  const char* from;  // the text of the file replaced; null: its whole layout
  const char* to;
};
struct TKnownBadFloor {
  const char* what;  // names its picture too
  std::vector<TAssetChange> changes;
  int day;
  EFault fault;
  const char* named;  // a fault of that kind names it
};

// The diner's last day as it stood: its table for four against the bar, the heroine's start spot
// on that table's top.
constexpr const char kLastDayAsItStood[] = R"(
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
// The diner's fourth day as it stood: its two tables for two in the row under the counter.
constexpr const char kFourthDayAsItStood[] = R"(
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
constexpr const char kChairUnderTheNextTable[] = R"(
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

constexpr TAssetChange kLastDay{"levels/level_010.xml", nullptr, kLastDayAsItStood};
constexpr TAssetChange kStartAsItStood{"setup.xml", R"(<nelo1 x="880" y="430"/>)",
                                       R"(<nelo1 x="580" y="410"/>)"};
constexpr TAssetChange kFourthDay{"levels/level_004.xml", nullptr, kFourthDayAsItStood};

const TKnownBadFloor kKnownBadFloors[] = {
    {"the last day's tables", {kLastDay, kStartAsItStood}, 10, EFault::kOverlap,
     "table 1 and the bar"},
    {"the last day's start spot", {kLastDay, kStartAsItStood}, 10, EFault::kHeroineSpot,
     "the heroine starts at (580, 410) over table 1"},
    {"an order bubble over a dish", {kFourthDay}, 4, EFault::kBubble,
     "table 2's order bubble"},
    {"a bubble over the drink station", {kFourthDay}, 4, EFault::kBubble,
     "covers the drink station"},
    {"the line's front", {{"setup.xml", R"(<queue x="62" y="550")", R"(<queue x="90" y="636")"}},
     1, EFault::kLinePlace, "off the carpet"},
    {"a chair on the next table", {{"levels/level_004.xml", nullptr, kChairUnderTheNextTable}},
     4, EFault::kOverlap, "table 1 and table 2"},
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

using BundleFloorsKnownBad = BundleFloorsTest;

TEST_F(BundleFloorsKnownBad, FloorsAsTheyStoodFailNamingWhatIsWrong) {
  kxtest::TScopedGLContext context{kScreenW, kScreenH};
  ASSERT_TRUE(context.IsValid());
  for (const TKnownBadFloor& bad : kKnownBadFloors) {
    SCOPED_TRACE(bad.what);
    std::map<std::string, std::string> kept;
    for (const TAssetChange& change : bad.changes) {
      const std::string file = std::string("restaurants/diner/") + change.file;
      ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + file, kept[file])) << file;
      ChangeAsset(file, change.from, change.to);
    }
    std::string picture = std::string("known_bad ") + bad.what;
    std::replace(picture.begin(), picture.end(), ' ', '_');
    std::replace(picture.begin(), picture.end(), '\'', '_');
    const std::vector<TFault> faults = CheckStoryDay("diner", bad.day, picture);
    for (const auto& [file, text] : kept)
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + file, text)) << file;
    const bool named = std::any_of(faults.begin(), faults.end(), [&bad](const TFault& fault) {
      return fault.kind == bad.fault && fault.text.find(bad.named) != std::string::npos;
    });
    EXPECT_TRUE(named) << "no fault names \"" << bad.named << "\":" << FaultList(faults);
  }
  KeepContactSheet("known_bad");
}

}  // namespace
