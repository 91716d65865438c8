#include "game/testing/walk_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <regex>
#include <set>

#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_list.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/floor_art.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/phone_station.h"
#include "game/stations/podium.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/testing/floor_check_test_support.h"
#include "game/testing/floor_mask_test_support.h"
#include "game/testing/session_test_support.h"
#include "render/png_image.h"
#include "render/surface_texture.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/test_support.h"

namespace walk_test {

using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;

namespace {

constexpr int kCell = TPathFinder::kCellSize;
// How far past its depth at her stand spot she may walk in the island she goes to (or comes
// from): a step or two across its edge.
constexpr int kIslandApproach = 2 * kCell;
// How much longer than the way to the nearest free place a walk from inside something drawn
// may take to leave it.
constexpr int kLeaveSlack = kCell;
// Ids of the parties seated at the bar, clear of the harness's and the level's.
constexpr int kBarPartyIds = 50000;
// The frame of a table's art whose points place its shadow.
constexpr const char* kShadowPoint = "shadow";

TRect Moved(const TRect& r, float x, float y) {
  const int dx = static_cast<int>(x);
  const int dy = static_cast<int>(y);
  return TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

bool IsEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TRect UnionOf(const TRect& a, const TRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return TRect::Union(a, b);
}

// How much of the rectangle below the one drawn over it hides: "the middle of " or "half of "
// (enough that a player no longer reads what is below), "" for less.
std::string Hides(const TRect& over, const TRect& below) {
  const TVec2 middle(static_cast<float>(below.left + below.right) / 2,
                     static_cast<float>(below.top + below.bottom) / 2);
  if (over.left <= middle.x && middle.x < over.right && over.top <= middle.y &&
      middle.y < over.bottom)
    return "the middle of ";
  const TRect covered(std::max(over.left, below.left), std::max(over.top, below.top),
                      std::min(over.right, below.right), std::min(over.bottom, below.bottom));
  if (IsEmpty(covered)) return "";
  const long area = static_cast<long>(below.right - below.left) * (below.bottom - below.top);
  const long hidden =
      static_cast<long>(covered.right - covered.left) * (covered.bottom - covered.top);
  return 2 * hidden >= area ? "half of " : "";
}

TVec2 Vec(const TPoint& p) { return TVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }

// Where her walk to the point ends: the waypoint of its cell.
TVec2 WhereSheStops(const TPoint& spot) {
  return TPathFinder::WaypointOf(TPathFinder::CellOf(Vec(spot)));
}

// How far apart two rectangles lie where a walker passes between them: their gap on the axis
// they are apart on while they overlap on the other, 0 when they overlap; -1 when they lie
// apart on both axes (a way on either side) or are no neighbours.
int AisleBetween(const TRect& a, const TRect& b) {
  const int across = std::max(b.left - a.right, a.left - b.right);
  const int along = std::max(b.top - a.bottom, a.top - b.bottom);
  if (across < 0 && along < 0) return 0;
  if (across < 0) return along;
  if (along < 0) return across;
  return -1;
}

std::string Name(const TEatingStation& station) {
  return (station.IsTable() ? "table " : "bar seat group ") +
         std::string(TEatingStation::NumberText(station.GetTableId()).c_str());
}

// The pixels of the image files pictures are read from, each file read once: where each area
// of a file shows something.
class TImageBoxes {
 public:
  // The smallest box round the drawn pixels of the area of the file, relative to the area's
  // top left; nothing when the file has no pixels to read; an empty box where nothing shows.
  std::optional<TRect> BoxIn(const std::string& file, const TRect& area) {
    const auto key = std::make_tuple(file, area.left, area.top, area.right, area.bottom);
    if (const auto found = boxes.find(key); found != boxes.end()) return found->second;
    std::optional<TRect> box;
    if (const TPixels* image = Pixels(file)) {
      int left = area.right, top = area.bottom, right = area.left, bottom = area.top;
      for (int y = std::max(area.top, 0); y < std::min(area.bottom, image->height); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, image->width); ++x) {
          if (image->alpha[static_cast<size_t>(y) * image->width + x] < floor_check::kDrawnAlpha)
            continue;
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x + 1);
          bottom = std::max(bottom, y + 1);
        }
      }
      box = left < right
                ? TRect(left - area.left, top - area.top, right - area.left, bottom - area.top)
                : TRect();
    }
    boxes.emplace(key, box);
    return box;
  }

 private:
  struct TPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
  };

  const TPixels* Pixels(const std::string& file) {
    if (const auto found = images.find(file); found != images.end())
      return found->second ? &*found->second : nullptr;
    std::optional<TPixels> pixels;
    FW51::TColor32* data = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
    if (FW51::LoadPng(file.c_str(), &data, &width, &height, &alpha)) {
      pixels = TPixels{width, height, {}};
      pixels->alpha.reserve(static_cast<size_t>(width) * height);
      for (int i = 0; i < width * height; ++i)
        pixels->alpha.push_back(static_cast<uint8_t>(data[i].GetAlpha()));
    }
    FW51::FreePngPixels(data);
    return (images[file] = std::move(pixels)) ? &*images[file] : nullptr;
  }

  std::map<std::string, std::optional<TPixels>> images;
  std::map<std::tuple<std::string, int, int, int, int>, std::optional<TRect>> boxes;
};

TImageBoxes& ImageBoxes() {
  static TImageBoxes boxes;
  return boxes;
}

// The image file a picture's name stands for, without its options; "" for none.
std::string ImageFile(const FW51::str& name) {
  const FW51::str file = FW51::TSurfaceTexture::ResolveImageFile(name);
  const int options = file.FindChar('?');
  return (options >= 0 ? file.Mid(0, options) : file).c_str();
}

// A seated guest's whole figure as drawn: its body's frame at its place, facing its way.
TRect FigureOf(const TCustomer& member) {
  const auto& body = member.GetArt().body;
  FW51::TAnimatedTexture* art = body ? body->GetAnimatedTexture().get() : nullptr;
  const TPoint at(static_cast<int>(member.GetPosition().x),
                  static_cast<int>(member.GetPosition().y));
  if (!art) return TRect(at.x, at.y, at.x, at.y);
  return DrawnFrameBox(*art, body->GetFrame(), at, member.IsFacingLeft());
}

// A chair or stool as drawn: a high chair where one stands there.
TRect ChairBox(const TChair& chair) {
  bool mirrored = false;
  const TPoint at = chair.GetPosition(&mirrored);
  const std::shared_ptr<FW51::TTexture> art = chair.IsHighChair()
                                                  ? FW51::TTexture::Get(TChair::kHighChairArt)
                                                  : chair.GetChairArt(chair.GetColor());
  return DrawnBox(art, at, mirrored);
}

// The box round a table's or the bar's own art, its chairs or stools and its seated guests.
TRect SeatingBox(const TEatingStation& station) {
  TRect box;
  for (const TChair* chair : station.GetChairDrawList()) box = UnionOf(box, ChairBox(*chair));
  if (const TParty* party = station.GetSeatedParty()) {
    for (const auto& member : party->GetMembers()) box = UnionOf(box, FigureOf(*member));
  }
  return box;
}

// A point a fraction of the way from one to the other.
TVec2 Between(const TVec2& a, const TVec2& b, float t) { return a + (b - a) * t; }

// The deepest her feet reach into the box on the way from a to b (a straight line across or
// down), and where: along the way, deepest where her feet are as far in from one side of the
// box as from the other.
std::pair<int, TVec2> DeepestOn(const TVec2& a, const TVec2& b, const TRect& box) {
  const TRect& feet = TNelo::kFeet;
  const float toX = static_cast<float>(box.left + box.right - feet.left - feet.right) / 2;
  const float toY = static_cast<float>(box.top + box.bottom - feet.top - feet.bottom) / 2;
  const TVec2 at(a.x == b.x ? a.x : std::clamp(toX, std::min(a.x, b.x), std::max(a.x, b.x)),
                 a.y == b.y ? a.y : std::clamp(toY, std::min(a.y, b.y), std::max(a.y, b.y)));
  return {Depth(FeetAt(at), box), at};
}

// The first place on the way from a to b (a straight line) where her feet touch one of the
// drawn things, looked at pixel by pixel; null for none.
std::optional<std::pair<TVec2, const TDrawn*>> FirstTouch(const TVec2& a, const TVec2& b,
                                                          const std::vector<TDrawn>& drawn) {
  const TRect swept = UnionOf(FeetAt(a), FeetAt(b));
  bool any = false;
  for (const TDrawn& d : drawn) any = any || TRect::Overlap(swept, d.rect);
  if (!any) return std::nullopt;
  const int steps = std::max(1, static_cast<int>(std::ceil((b - a).Length())));
  for (int k = 0; k <= steps; ++k) {
    const TVec2 at = Between(a, b, static_cast<float>(k) / static_cast<float>(steps));
    for (const TDrawn& d : drawn) {
      if (TRect::Overlap(FeetAt(at), d.rect)) return std::make_pair(at, &d);
    }
  }
  return std::nullopt;
}

// The shortest way (across plus down) from the point to a place she reaches with her feet on
// nothing drawn; -1 for none near.
int NearestClearWay(const TVec2& from, const std::vector<TDrawn>& drawn,
                    const std::vector<bool>& reached) {
  constexpr int kRings = 40;
  const int cell = TPathFinder::CellOf(from);
  const int row = cell / TPathFinder::kColumns;
  const int column = cell % TPathFinder::kColumns;
  int best = -1;
  for (int ring = 0; ring <= kRings; ++ring) {
    if (best >= 0 && (ring - 1) * kCell > best) break;
    for (int r = row - ring; r <= row + ring; ++r) {
      const int across = ring - std::abs(r - row);
      for (const int c : {column - across, column + across}) {
        if (r < 0 || r >= TPathFinder::kRows || c < 0 || c >= TPathFinder::kColumns) continue;
        const int at = r * TPathFinder::kColumns + c;
        if (!reached[static_cast<size_t>(at)]) continue;
        const TVec2 place = TPathFinder::WaypointOf(at);
        if (!Touched(FeetAt(place), drawn).empty()) continue;
        const int way = static_cast<int>(std::abs(place.x - from.x) + std::abs(place.y - from.y));
        if (best < 0 || way < best) best = way;
      }
    }
  }
  return best;
}

// "table 3's island", "the high chairs' island".
std::string IslandOf(const std::string& what) {
  return what + (what.back() == 's' ? "' island " : "'s island ");
}

// The walk's route as places: "from her start (880, 430) to table 3".
std::string WalkName(const TPlace& from, const TPlace& to) {
  return "from " + from.what + " " + PointText(from.at) + " to " + to.what;
}

// The length of the route from its point i to its point j.
float LengthBetween(const std::vector<TVec2>& points, size_t i, size_t j) {
  float length = 0;
  for (size_t k = i + 1; k <= j && k < points.size(); ++k)
    length += (points[k] - points[k - 1]).Length();
  return length;
}

// The island faults of one walk: another island entered beyond a graze; the island she goes to
// entered further from her stand spot than a step or two over its edge, or left and entered
// again; the same for the island she comes from.
void IslandFaults(const TWalk& walk, const TRoute& route, const std::vector<TIsland>& islands,
                  std::vector<TFault>& faults) {
  const std::vector<TVec2>& points = route.points;
  if (points.empty()) return;
  const auto has = [](const TIsland& island, const IStation* station) {
    return station && std::find(island.stations.begin(), island.stations.end(), station) !=
                          island.stations.end();
  };
  const std::string name = WalkName(walk.from, walk.to);
  for (const TIsland& island : islands) {
    const bool goesTo = has(island, walk.to.station);
    const bool comesFrom = has(island, walk.from.station);
    const auto inside = [&](size_t k) { return Depth(FeetAt(points[k]), island.box) > kGraze; };
    // Where she may be in it: a run at the end (where she goes) and at the start (where she
    // comes from).
    size_t first = 0;
    size_t last = points.size();
    if (comesFrom) {
      while (first < points.size() && inside(first)) ++first;
      const int allowed = Depth(FeetAt(points.front()), island.box) + kIslandApproach;
      if (first > 0 && LengthBetween(points, 0, first - 1) > static_cast<float>(allowed)) {
        faults.push_back(
            {ERule::kIsland,
             name + " her feet stay in " + IslandOf(island.what) + RectText(island.box) +
                 " up to " + PointText(points[first - 1]) + ", " +
                 std::to_string(static_cast<int>(LengthBetween(points, 0, first - 1))) +
                 " px from where she stood",
             name + " stays in " + island.what});
      }
    }
    if (goesTo) {
      while (last > first && inside(last - 1)) --last;
      const int allowed = Depth(FeetAt(points.back()), island.box) + kIslandApproach;
      const float in = LengthBetween(points, last, points.size() - 1);
      if (last < points.size() && in > static_cast<float>(allowed)) {
        faults.push_back({ERule::kIsland,
                          name + " her feet enter its island " + RectText(island.box) + " at " +
                              PointText(points[last]) + ", " +
                              std::to_string(static_cast<int>(in)) +
                              " px before where she stands " + PointText(points.back()),
                          name + " enters " + island.what});
      }
    }
    // The rest of the way keeps out of it.
    int deepest = 0;
    TVec2 where;
    // Past the run she comes out of, short of the run she goes into.
    for (size_t k = first + 1; k < last; ++k) {
      const auto [depth, at] = DeepestOn(points[k - 1], points[k], island.box);
      if (depth > deepest) {
        deepest = depth;
        where = at;
      }
    }
    if (deepest > kGraze) {
      faults.push_back({ERule::kIsland,
                        name + " her feet " + PointText(where) + " " + std::to_string(deepest) +
                            " px into " + IslandOf(island.what) + RectText(island.box),
                        name + " through " + island.what});
    }
  }
}

}  // namespace

TRect DrawnBox(const std::shared_ptr<FW51::TTexture>& picture, const TPoint& at, bool mirrored) {
  if (!picture) return TRect(at.x, at.y, at.x, at.y);
  const int w = static_cast<int>(picture->GetWidth());
  const int h = static_cast<int>(picture->GetHeight());
  const TRect whole(0, 0, w, h);
  const TRect box = ImageBoxes().BoxIn(ImageFile(picture->GetName()), whole).value_or(whole);
  if (IsEmpty(box)) return TRect(at.x, at.y, at.x, at.y);
  // Centred on the point, an odd size's half pixel counted on both sides.
  const float left = static_cast<float>(at.x) - static_cast<float>(w) / 2;
  const float top = static_cast<float>(at.y) - static_cast<float>(h) / 2;
  const float from = mirrored ? static_cast<float>(2 * at.x) - left - static_cast<float>(box.right)
                              : left + static_cast<float>(box.left);
  const float width = static_cast<float>(box.right - box.left);
  return TRect(static_cast<int>(std::floor(from)),
               static_cast<int>(std::floor(top + static_cast<float>(box.top))),
               static_cast<int>(std::ceil(from + width)),
               static_cast<int>(std::ceil(top + static_cast<float>(box.bottom))));
}

TRect DrawnFrameBox(FW51::TAnimatedTexture& art, int frame, const TPoint& at, bool mirrored) {
  const std::vector<FW51::TAnimationFrame>& frames = art.GetData().frames;
  if (frame < 0 || frame >= static_cast<int>(frames.size())) return TRect(at.x, at.y, at.x, at.y);
  const FW51::TAnimationFrame& f = frames[static_cast<size_t>(frame)];
  const TRect whole(0, 0, f.w, f.h);
  std::optional<TRect> box;
  if (const auto& source = art.GetData().sourceImage) {
    const std::optional<TRect> in =
        ImageBoxes().BoxIn(ImageFile(source->GetName()), TRect(f.x, f.y, f.x + f.w, f.y + f.h));
    if (in) box = *in;
  }
  const TRect drawn = box.value_or(whole);
  if (IsEmpty(drawn)) return TRect(at.x, at.y, at.x, at.y);
  // Drawn by its registration point; mirrored, its x runs the other way from the point.
  const int top = at.y - f.regY;
  if (!mirrored)
    return TRect(at.x - f.regX + drawn.left, top + drawn.top, at.x - f.regX + drawn.right,
                 top + drawn.bottom);
  return TRect(at.x + f.regX - drawn.right, top + drawn.top, at.x + f.regX - drawn.left,
               top + drawn.bottom);
}

TRect DrawnArtBox(FW51::TAnimatedTexture& art, const TPoint& at) {
  TRect box;
  for (int frame = 0; frame < static_cast<int>(art.GetData().frames.size()); ++frame)
    box = UnionOf(box, DrawnFrameBox(art, frame, at, false));
  return box;
}

std::vector<TDrawn> DrawnOf(const TEatingStation& station) {
  std::vector<TDrawn> drawn;
  const std::string name = Name(station);
  if (station.IsTable() && station.GetArt())
    drawn.push_back({name + "'s cloth", DrawnArtBox(*station.GetArt(), station.GetPosition())});
  for (const TChair* chair : station.GetChairDrawList())
    drawn.push_back({name + "'s chair " + std::to_string(chair->GetNumber()), ChairBox(*chair)});
  if (const TParty* party = station.GetSeatedParty()) {
    // A seated guest's feet and legs, lap and back, from the top of the chair down; head and
    // shoulders rise over the floor behind.
    for (const auto& member : party->GetMembers()) {
      TRect body = FigureOf(*member);
      if (const TChair* chair = station.GetChair(member->GetSeat()))
        body.top = std::max(body.top, ChairBox(*chair).top);
      drawn.push_back({name + "'s guest on seat " + std::to_string(member->GetSeat() + 1), body});
    }
  }
  return drawn;
}

std::vector<TDrawn> DrawnOn(TGameFloor& floor) {
  std::vector<TDrawn> drawn;
  for (TEatingStation* station : floor.GetEatingStations()) {
    const std::vector<TDrawn> of = DrawnOf(*station);
    drawn.insert(drawn.end(), of.begin(), of.end());
  }
  if (TBar* bar = floor.GetBar()) {
    const auto& groups = bar->GetSeatGroups();
    if (!groups.empty() && groups.front()->GetArt())
      drawn.push_back(
          {"the bar's counter", DrawnArtBox(*groups.front()->GetArt(), bar->GetPosition())});
  }
  return drawn;
}

TRect Around(const TEatingStation& station) {
  TRect around;
  for (const TDrawn& d : DrawnOf(station)) around = UnionOf(around, d.rect);
  return around;
}

TRect FeetAt(const TVec2& position) { return Moved(TNelo::kFeet, position.x, position.y); }

TRect FigureAt(const TVec2& position) { return Moved(TNelo::kFigure, position.x, position.y); }

std::string Touched(const TRect& rect, const std::vector<TDrawn>& drawn) {
  std::string touched;
  for (const TDrawn& d : drawn) {
    if (TRect::Overlap(rect, d.rect)) touched += (touched.empty() ? "" : ", ") + d.what;
  }
  return touched;
}

std::string PointText(const TVec2& point) {
  return "(" + std::to_string(static_cast<int>(point.x)) + ", " +
         std::to_string(static_cast<int>(point.y)) + ")";
}

std::string RectText(const TRect& rect) {
  return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-(" +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

std::vector<TIsland> Islands(TGameFloor& floor, bool endless) {
  std::vector<TIsland> islands;
  const std::shared_ptr<FW51::TTexture> shadow = FW51::TTexture::Get(TEatingStation::kShadowArt);
  for (const auto& table : floor.GetTables()) {
    TRect box = SeatingBox(*table);
    if (const auto& art = table->GetArt()) {
      const TPoint at = table->GetPosition();
      box = UnionOf(box, DrawnArtBox(*art, at));
      int x = 0;
      int y = 0;
      if (shadow && art->GetFramePointAt(0, kShadowPoint, &x, &y))
        box = UnionOf(box, DrawnBox(shadow, TPoint(at.x + x, at.y + y), false));
    }
    if (!IsEmpty(box)) islands.push_back({Name(*table), box, {table.get()}});
  }
  if (TBar* bar = floor.GetBar()) {
    TIsland island{"the bar", TRect(), {}};
    for (const auto& group : bar->GetSeatGroups()) {
      if (group->GetArt())
        island.box = UnionOf(island.box, DrawnArtBox(*group->GetArt(), bar->GetPosition()));
      island.box = UnionOf(island.box, SeatingBox(*group));
      island.stations.push_back(group.get());
    }
    if (!IsEmpty(island.box)) islands.push_back(std::move(island));
  }
  // A station counts by what of it stands below the kitchen's wall; the ticket station and the
  // counter's slots stand on the counter.
  for (IStation* station : floor.GetStationList()) {
    if (dynamic_cast<TEatingStation*>(station) || dynamic_cast<TFoodStation*>(station) ||
        station == floor.GetTicketStation() || !MayBeSentTo(floor, station, endless))
      continue;
    TRect onFloor = station->GetBounds();
    onFloor.top = std::max(onFloor.top, TPathFinder::kTopBand.bottom);
    if (!IsEmpty(onFloor)) islands.push_back({NameOf(floor, station), onFloor, {station}});
  }
  return islands;
}

int Depth(const TRect& rect, const TRect& box) {
  if (!TRect::Overlap(rect, box)) return 0;
  return std::min(
      {rect.right - box.left, box.right - rect.left, rect.bottom - box.top, box.bottom - rect.top});
}

std::string NameOf(TGameFloor& floor, IStation* station) {
  if (auto* group = dynamic_cast<TEatingStation*>(station)) return Name(*group);
  if (dynamic_cast<TPodium*>(station)) return "the podium";
  if (dynamic_cast<TDrinkStation*>(station)) return "the drink station";
  if (dynamic_cast<TRefillStation*>(station)) return "the rose vase";
  if (dynamic_cast<TPhoneStation*>(station)) return "the phone";
  if (dynamic_cast<THighChairStation*>(station)) return "the high chairs";
  if (dynamic_cast<TMopStation*>(station)) return "the mop";
  if (dynamic_cast<TSnackStation*>(station)) return "a snack station";
  if (dynamic_cast<TDessertStation*>(station)) return "the dessert shelf";
  if (dynamic_cast<TFoodStation*>(station)) return "a counter slot";
  if (station == floor.GetTicketStation()) return "the ticket station";
  if (station == floor.GetDishCart()) return "the dish cart";
  return "station " + std::to_string(station->GetStationId());
}

bool MayBeSentTo(TGameFloor& floor, IStation* station, bool endless) {
  if (station == floor.GetEntertainer()) return false;
  if (dynamic_cast<TFlyingObject*>(station)) return false;
  if (auto* group = dynamic_cast<TEatingStation*>(station)) return !group->IsTable();
  if (auto* podium = dynamic_cast<TPodium*>(station)) return endless || podium->IsEnabled();
  if (auto* drinks = dynamic_cast<TDrinkStation*>(station)) return endless || drinks->IsEnabled();
  if (auto* refill = dynamic_cast<TRefillStation*>(station)) return refill->IsEnabled();
  if (auto* phone = dynamic_cast<TPhoneStation*>(station)) return phone->IsEnabled();
  if (auto* chair = dynamic_cast<THighChairStation*>(station)) return chair->IsEnabled();
  if (auto* mop = dynamic_cast<TMopStation*>(station)) return mop->IsEnabled();
  if (auto* snack = dynamic_cast<TSnackStation*>(station)) return snack->IsEnabled();
  if (auto* dessert = dynamic_cast<TDessertStation*>(station)) return dessert->IsEnabled();
  return true;
}

namespace {
TScopedStandSpots* gStandSpots = nullptr;
}  // namespace

TScopedStandSpots::TScopedStandSpots() { gStandSpots = this; }
TScopedStandSpots::~TScopedStandSpots() { gStandSpots = nullptr; }

const TPoint* TScopedStandSpots::Find(const IStation* station) const {
  const auto found = spots.find(station);
  return found == spots.end() ? nullptr : &found->second;
}

TPoint StandSpotFor(IStation& station, const TVec2& from) {
  if (const TPoint* spot = gStandSpots ? gStandSpots->Find(&station) : nullptr) return *spot;
  return station.GetStandPointFrom(from);
}

void BlockWhatIsDrawn(TGameFloor& floor, const std::string& leftOut, bool islands) {
  std::vector<TRect> obstacles;
  for (const TDrawn& d : DrawnOn(floor)) {
    if (d.what != leftOut) obstacles.push_back(d.rect);
  }
  for (const TIsland& island : islands ? Islands(floor, false) : std::vector<TIsland>()) {
    const TRect& r = island.box;
    obstacles.emplace_back(r.left + kGraze, r.top + kGraze, r.right - kGraze, r.bottom - kGraze);
  }
  floor.GetHeroine(0)->GetPathFinder().RebuildBlocked(obstacles, TNelo::kFeet);
}

std::vector<TPlace> Workplaces(TGameFloor& floor, bool endless, bool withTables) {
  const TVec2 start = floor.GetHeroine(0)->GetPosition();
  std::vector<TPlace> places = {{"her start", start, nullptr}};
  IStation* ticket = floor.GetTicketStation();
  const TVec2 kitchen = ticket ? WhereSheStops(StandSpotFor(*ticket, start)) : start;
  const auto add = [&](const std::string& what, IStation* station) {
    const TVec2 from = station == ticket ? start : kitchen;
    places.push_back({what, WhereSheStops(StandSpotFor(*station, from)), station});
  };
  for (IStation* station : floor.GetStationList()) {
    if (dynamic_cast<TEatingStation*>(station) || !MayBeSentTo(floor, station, endless)) continue;
    add(NameOf(floor, station), station);
  }
  int slot = 0;
  for (TFoodStation* counter : floor.GetFoodCounters())
    add("counter slot " + std::to_string(++slot), counter);
  if (withTables) {
    for (const auto& table : floor.GetTables()) add(Name(*table), table.get());
  }
  return places;
}

std::vector<TPlace> ServingSpots(TGameFloor& floor, const TVec2& from) {
  std::vector<TPlace> places;
  for (TEatingStation* station : floor.GetEatingStations())
    places.push_back({Name(*station), Vec(StandSpotFor(*station, from)), station});
  return places;
}

bool IsNatural(const TWalk& walk) {
  return walk.walked <= kWalkRatio * walk.straight || walk.walked <= walk.straight + kWalkSlack;
}

std::string WalkText(const TWalk& walk) {
  char figures[96];
  std::snprintf(figures, sizeof(figures), ": %.0f px walked, %.0f straight, %.2f times",
                static_cast<double>(walk.walked), static_cast<double>(walk.straight),
                static_cast<double>(walk.walked / std::max(walk.straight, 1.0f)));
  return "from " + walk.from.what + " " + PointText(walk.from.at) + " to " + walk.to.what + " " +
         PointText(walk.to.at) + figures;
}

TRoute RouteOf(TPathFinder& grid, const TVec2& from, const TVec2& to) {
  // Enough slices to expand every cell of the grid.
  constexpr int kSlices = TPathFinder::kCellCount / TPathFinder::kNodesPerSlice + 2;
  grid.ClearPath();
  grid.FindPath(from, to);
  TVec2 unused;
  for (int slice = 0; slice < kSlices && !grid.IsDone(); ++slice) grid.Step(from, &unused, 0, 0);
  TRoute route;
  TVec2 at = from;
  route.points.push_back(at);
  // As she walks to each waypoint: down or up first, then across.
  for (const TVec2& waypoint : grid.GetWaypoints()) {
    for (const bool down : {true, false}) {
      const TVec2 next = down ? TVec2(at.x, waypoint.y) : waypoint;
      if (next == at) continue;
      route.length += (next - at).Length();
      route.points.push_back(next);
      at = next;
    }
  }
  grid.ClearPath();
  return route;
}

float Walk(TPathFinder& grid, const TVec2& from, const TVec2& to) {
  grid.ClearPath();
  grid.FindPath(from, to);
  TVec2 at = from;
  for (int step = 0; step < 10000; ++step) {
    TVec2 next;
    const bool arrived = grid.Step(at, &next, TNelo::kDefaultWalkSpeed, sim_test::kStepSeconds);
    at = next;
    if (arrived) break;
  }
  const float walked = grid.GetWalkedDistance();
  grid.ClearPath();
  return walked;
}

std::string WalkOver(const TRoute& route, const std::vector<TDrawn>& drawn,
                     const std::vector<bool>& reached) {
  const std::vector<TVec2>& points = route.points;
  if (points.empty()) return "";
  size_t next = 1;
  TVec2 at = points.front();
  const std::string onStart = Touched(FeetAt(at), drawn);
  if (!onStart.empty()) {
    // Left pixel by pixel along the route.
    float walked = 0;
    bool left = false;
    for (; next < points.size() && !left; ++next) {
      const TVec2 a = points[next - 1];
      const TVec2 b = points[next];
      const float length = (b - a).Length();
      for (int k = 1; k <= static_cast<int>(std::ceil(length)) && !left; ++k) {
        at = Between(a, b, std::min(1.0f, static_cast<float>(k) / length));
        left = Touched(FeetAt(at), drawn).empty();
        if (left) walked += (at - a).Length();
      }
      if (!left) walked += length;
    }
    if (!left) return "her feet never leave " + onStart;
    const int nearest = NearestClearWay(points.front(), drawn, reached);
    if (nearest >= 0 && walked > static_cast<float>(nearest + kLeaveSlack)) {
      return "she leaves " + onStart + " by " + std::to_string(static_cast<int>(walked)) +
             " px, to " + PointText(at) + ", where " + std::to_string(nearest) + " px would do";
    }
    // From where she left it: the rest of that line, then the others.
    if (const auto touch = FirstTouch(at, points[next - 1], drawn))
      return "her feet on " + touch->second->what + " at " + PointText(touch->first);
  }
  for (; next < points.size(); ++next) {
    if (const auto touch = FirstTouch(points[next - 1], points[next], drawn))
      return "her feet on " + touch->second->what + " at " + PointText(touch->first);
  }
  return "";
}

std::vector<std::string> NarrowAisles(TGameFloor& floor, bool endless) {
  const int width = TNelo::kFigure.right - TNelo::kFigure.left;
  // The islands: each table; the bar with its seat groups; each station on the floor.
  struct TAisleIsland {
    std::string what;
    std::vector<TDrawn> drawn;
    bool table = false;
  };
  std::vector<TAisleIsland> islands;
  TAisleIsland bar{"the bar", {}, false};
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (station->IsTable()) {
      islands.push_back({Name(*station), DrawnOf(*station), true});
    } else {
      const std::vector<TDrawn> of = DrawnOf(*station);
      bar.drawn.insert(bar.drawn.end(), of.begin(), of.end());
    }
  }
  for (const TDrawn& d : DrawnOn(floor)) {
    if (d.what == "the bar's counter") bar.drawn.push_back(d);
  }
  if (!bar.drawn.empty()) islands.push_back(bar);
  // A station counts by what of it stands below the kitchen's wall; the ticket station stands
  // on the counter.
  for (IStation* station : floor.GetStationList()) {
    if (dynamic_cast<TEatingStation*>(station) || station == floor.GetTicketStation() ||
        !MayBeSentTo(floor, station, endless))
      continue;
    TRect onFloor = station->GetBounds();
    onFloor.top = std::max(onFloor.top, TPathFinder::kTopBand.bottom);
    if (IsEmpty(onFloor)) continue;
    const std::string what = NameOf(floor, station);
    islands.push_back({what, {{what, onFloor}}, false});
  }
  std::vector<std::string> faults;
  for (size_t i = 0; i < islands.size(); ++i) {
    if (!islands[i].table) continue;
    for (size_t j = 0; j < islands.size(); ++j) {
      // Two tables once, the lower number first.
      if (j == i || (islands[j].table && j < i)) continue;
      int narrowest = std::numeric_limits<int>::max();
      const TDrawn* a = nullptr;
      const TDrawn* b = nullptr;
      for (const TDrawn& p : islands[i].drawn) {
        if (IsEmpty(p.rect)) continue;
        for (const TDrawn& q : islands[j].drawn) {
          if (IsEmpty(q.rect)) continue;
          const int gap = AisleBetween(p.rect, q.rect);
          if (gap < 0 || gap >= width || gap >= narrowest) continue;
          narrowest = gap;
          a = &p;
          b = &q;
        }
      }
      if (!a) continue;
      faults.push_back(a->what + " " + RectText(a->rect) + " and " + b->what + " " +
                       RectText(b->rect) + ": an aisle of " + std::to_string(narrowest) +
                       " px, her figure " + std::to_string(width) + " px wide");
    }
  }
  return faults;
}

TRect CookingWindowRect() {
  std::string script;
  if (!kxtest::ReadFile(kxtest::AssetDir() + "/scripts/game_cooking.lua", script)) return TRect();
  static const std::regex place(
      R"re(name = "gesturewindow", x = (\d+), y = (\d+), w = (\d+), h = (\d+))re");
  std::smatch found;
  if (!std::regex_search(script, found, place)) return TRect();
  const int x = std::stoi(found[1]);
  const int y = std::stoi(found[2]);
  return TRect(x, y, x + std::stoi(found[3]), y + std::stoi(found[4]));
}

const TRoute& TRouteCache::Get(TPathFinder& grid, const TVec2& from, const TVec2& to) {
  const auto key = std::make_tuple(GridKey(grid), from.x, from.y, TPathFinder::CellOf(to));
  if (const auto found = routes.find(key); found != routes.end()) return found->second;
  return routes.emplace(key, RouteOf(grid, from, to)).first->second;
}

std::uint64_t TRouteCache::GridKey(const TPathFinder& grid) {
  std::vector<bool> blocked(TPathFinder::kCellCount);
  for (int cell = 0; cell < TPathFinder::kCellCount; ++cell)
    blocked[static_cast<size_t>(cell)] = grid.IsBlocked(cell);
  if (&grid == lastGrid && blocked == lastBlocked) return lastKey;
  // FNV-1a over the blocked cells.
  std::uint64_t key = 14695981039346656037ull;
  for (const bool b : blocked) key = (key ^ (b ? 1u : 0u)) * 1099511628211ull;
  lastGrid = &grid;
  lastBlocked = std::move(blocked);
  lastKey = key;
  return key;
}

TFloorWalks FloorWalks(TGameFloor& floor, bool endless) {
  TFloorWalks planned;
  std::set<std::string> seen;
  const auto note = [&](const std::string& what, IStation* station, const TPoint& at) {
    if (seen.insert(what + PointText(Vec(at))).second)
      planned.spots.push_back({what, Vec(at), station});
  };
  const TVec2 start = floor.GetHeroine(0)->GetPosition();
  IStation* ticket = floor.GetTicketStation();
  const TVec2 kitchen = ticket ? WhereSheStops(StandSpotFor(*ticket, start)) : start;
  const std::vector<TPlace> from = Workplaces(floor, endless, true);
  for (const TPlace& place : from) {
    if (place.station)
      note(place.what, place.station,
           StandSpotFor(*place.station, place.station == ticket ? start : kitchen));
  }
  for (const TPlace& origin : from) {
    std::vector<TPlace> targets = ServingSpots(floor, origin.at);
    if (TDishCart* cart = floor.GetDishCart())
      targets.push_back({"the dish cart", Vec(StandSpotFor(*cart, origin.at)), cart});
    for (const TPlace& target : targets) {
      if (target.station == origin.station) continue;
      note(target.what, target.station, WholePoint(target.at));
      planned.legs.emplace_back(origin, target);
    }
  }
  return planned;
}

std::vector<TFault> FloorFaults(TGameFloor& floor, bool endless, std::vector<TWalk>* walks,
                                TRouteCache* routes) {
  std::vector<TFault> faults;
  TNelo& heroine = *floor.GetHeroine(0);
  TPathFinder& grid = heroine.GetPathFinder();
  const std::vector<TDrawn> drawn = DrawnOn(floor);
  // From her start; where a seated guest is drawn over it, by the nearest free place.
  const std::vector<bool> reached = grid.ReachableFrom(TPathFinder::CellOf(heroine.GetPosition()));
  const auto onFloor = [&reached](const TVec2& at) {
    return reached[static_cast<size_t>(TPathFinder::CellOf(at))];
  };
  // Her grid: no place she reaches puts her feet on what is drawn (looked for round each drawn
  // thing, as far as her feet reach); the first such place of each thing.
  const TRect feet = FeetAt(TVec2(0, 0));
  for (const TDrawn& thing : drawn) {
    const TRect& r = thing.rect;
    bool found = false;
    for (int row = std::max(0, (r.top - feet.bottom) / kCell);
         !found && row <= std::min(TPathFinder::kRows - 1, (r.bottom - feet.top) / kCell + 1);
         ++row) {
      for (int column = std::max(0, (r.left - feet.right) / kCell);
           !found &&
           column <= std::min(TPathFinder::kColumns - 1, (r.right - feet.left) / kCell + 1);
           ++column) {
        const int cell = row * TPathFinder::kColumns + column;
        const TVec2 at = TPathFinder::WaypointOf(cell);
        found = reached[static_cast<size_t>(cell)] && TRect::Overlap(FeetAt(at), r);
        if (found)
          faults.push_back(
              {ERule::kGrid, "she may stand at " + PointText(at) + " on " + thing.what});
      }
    }
  }
  const TFloorWalks planned = FloorWalks(floor, endless);
  const TVec2 start = heroine.GetPosition();
  // Her stand spots: on the floor she reaches, her feet on nothing drawn; at a table, outside
  // all that is drawn of it. So is her start.
  {
    const std::string what = "her start " + PointText(start);
    if (!onFloor(start))
      faults.push_back({ERule::kStandSpot, what + " is off the floor she reaches"});
    const std::string touched = Touched(FeetAt(start), drawn);
    if (!touched.empty())
      faults.push_back({ERule::kStandSpot, what + " puts her feet on " + touched});
  }
  for (const TPlace& spot : planned.spots) {
    const std::string what = spot.what + "'s stand spot " + PointText(spot.at);
    if (!onFloor(spot.at))
      faults.push_back({ERule::kStandSpot, what + " is off the floor she reaches"});
    const std::string touched = Touched(FeetAt(spot.at), drawn);
    if (!touched.empty())
      faults.push_back({ERule::kStandSpot, what + " puts her feet on " + touched});
    auto* table = dynamic_cast<TEatingStation*>(spot.station);
    if (!table || !table->IsTable()) continue;
    const TRect around = Around(*table);
    if (TRect::Overlap(FeetAt(spot.at), around))
      faults.push_back(
          {ERule::kStandSpot, what + " lies in what is drawn of it, " + RectText(around)});
  }
  // The cooking window opens over the top right of the floor: nothing she is sent to, no table
  // and not her figure where she stands for them lies under it.
  const TRect window = CookingWindowRect();
  if (IsEmpty(window)) {
    faults.push_back({ERule::kUnderTheCookingWindow, "the cooking script names no window place"});
  } else {
    const std::string under = "under the cooking window " + RectText(window) + " hides ";
    for (IStation* station : floor.GetStationList()) {
      const auto* group = dynamic_cast<TEatingStation*>(station);
      if (group ? !group->IsTable() : !MayBeSentTo(floor, station, endless)) continue;
      const TRect bounds = group ? Around(*group) : station->GetBounds();
      const std::string hidden = Hides(window, bounds);
      if (!hidden.empty())
        faults.push_back(
            {ERule::kUnderTheCookingWindow,
             NameOf(floor, station) + " " + RectText(bounds) + " " + under + hidden + "it"});
    }
    for (const TPlace& spot : planned.spots) {
      const TRect figure = FigureAt(spot.at);
      const std::string hidden = Hides(window, figure);
      if (!hidden.empty())
        faults.push_back({ERule::kUnderTheCookingWindow, "her figure at " + spot.what +
                                                             "'s stand spot " + RectText(figure) +
                                                             " " + under + hidden + "it"});
    }
  }
  // Where she serves a table her figure stands in no chair's picture and, drawn over the
  // table, leaves its cloth in sight.
  std::vector<TDrawn> chairs;
  for (const TDrawn& d : drawn) {
    if (d.what.find("'s chair ") != std::string::npos) chairs.push_back(d);
  }
  for (const TPlace& spot : planned.spots) {
    auto* table = dynamic_cast<TEatingStation*>(spot.station);
    if (!table || !table->IsTable()) continue;
    const TRect figure = FigureAt(spot.at);
    const std::string what = spot.what + "'s stand spot " + PointText(spot.at);
    const std::string inChair = Touched(figure, chairs);
    if (!inChair.empty())
      faults.push_back({ERule::kInAChair, what + " puts her figure in " + inChair});
    const bool inFront = static_cast<int>(spot.at.y) - TNelo::kDrawLift > table->GetSortKey();
    const std::vector<TDrawn> own = DrawnOf(*table);
    if (!inFront || own.empty() || own.front().what.find("'s cloth") == std::string::npos) continue;
    const TRect cloth = own.front().rect;
    const std::string hidden = Hides(figure, cloth);
    if (!hidden.empty()) {
      faults.push_back({ERule::kOverTheCloth, what + " puts her figure " + RectText(figure) +
                                                  " over " + hidden + own.front().what + " " +
                                                  RectText(cloth)});
    }
  }
  // Her walks: each keeps her feet off what is drawn and out of every island but at the ends,
  // and is not much longer than the line.
  const std::vector<TIsland> islands = Islands(floor, endless);
  TRouteCache own;
  TRouteCache& cache = routes ? *routes : own;
  for (const auto& [origin, target] : planned.legs) {
    const TRoute& route = cache.Get(grid, origin.at, target.at);
    TWalk walk{origin, target, route.length, (target.at - origin.at).Length()};
    const std::string over = WalkOver(route, drawn, reached);
    if (!over.empty())
      faults.push_back({ERule::kWalkOver, WalkName(origin, target) + " " + over,
                        WalkName(origin, target) + " over"});
    IslandFaults(walk, route, islands, faults);
    if (!IsNatural(walk)) faults.push_back({ERule::kLongWalk, WalkText(walk)});
    if (walks) walks->push_back(std::move(walk));
  }
  for (std::string& aisle : NarrowAisles(floor, endless))
    faults.push_back({ERule::kAisle, std::move(aisle)});
  return faults;
}

std::string FaultList(const std::vector<TFault>& faults, ERule rule) {
  std::string list;
  for (const TFault& fault : faults) {
    if (fault.rule == rule) list += "\n  " + fault.text;
  }
  return list;
}

const ERule kRules[9] = {
    ERule::kGrid,  ERule::kStandSpot, ERule::kWalkOver,     ERule::kLongWalk,
    ERule::kAisle, ERule::kInAChair,  ERule::kOverTheCloth, ERule::kUnderTheCookingWindow,
    ERule::kIsland};

std::string RuleTitle(ERule rule) {
  switch (rule) {
    case ERule::kGrid:
      return "her grid lets her feet onto what is drawn:";
    case ERule::kStandSpot:
      return "stand spots:";
    case ERule::kWalkOver:
      return "walks over what is drawn:";
    case ERule::kLongWalk: {
      char title[96];
      std::snprintf(title, sizeof(title),
                    "walks longer than %.1f times the straight line and %.0f px more:",
                    static_cast<double>(kWalkRatio), static_cast<double>(kWalkSlack));
      return title;
    }
    case ERule::kAisle:
      return "aisles narrower than her figure:";
    case ERule::kInAChair:
      return "her figure in a chair where she serves:";
    case ERule::kOverTheCloth:
      return "her figure over the cloth where she serves:";
    case ERule::kUnderTheCookingWindow:
      return "under the cooking window:";
    case ERule::kIsland:
      return "walks through an island:";
  }
  return "";
}

void SeatEverywhere(TGameFloor& floor, const std::string& type) {
  sim_test::SeatEveryTable(floor, type.c_str(), TLevelManager::kDefaultDish);
  if (!floor.GetBar()) return;
  TScoreManager* score = floor.GetScoreManager();
  const TCustomerTypeTable* types = &floor.GetLevelManager()->GetCustomerTypes();
  int id = kBarPartyIds + static_cast<int>(floor.GetParties().size());
  std::vector<TEatingStation*> groups;
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (station->IsTable()) continue;
    groups.push_back(station);
    TParty* seated = station->GetSeatedParty();
    if (!seated) continue;
    std::vector<int> colours;
    for (size_t k = 0; k < seated->GetMembers().size(); ++k)
      colours.push_back(static_cast<int>(k) % eColorCount);
    auto party = std::make_unique<TParty>(++id, colours, 0, true, type.c_str(), types,
                                          TLevelManager::kDefaultDish);
    party->SeatAtTable(station->GetFirstSeat(), station, false);
    station->SeatParty(0, party.get(), score);
    floor.GetParties().push_back(std::move(party));
  }
  floor_check::SeatParties(
      floor, id, [](int k) { return k % eColorCount; }, type);
  // The guests settle into their poses.
  for (int step = 0; step < 10; ++step) {
    for (TEatingStation* station : floor.GetEatingStations()) {
      if (!station->IsTable())
        station->Update(sim_test::kStepSeconds, {nullptr, nullptr}, {}, score, nullptr, nullptr,
                        false, false, 1);
    }
  }
}

const TWalk* TWholeFloor::Worst() const {
  const auto excess = [](const TWalk& w) {
    return std::min(w.walked / std::max(w.straight, 1.0f) / kWalkRatio,
                    (w.walked - w.straight) / kWalkSlack + 1.0f);
  };
  const TWalk* worst = nullptr;
  for (const TWalk& walk : walks) {
    if (!worst || excess(walk) > excess(*worst)) worst = &walk;
  }
  return worst;
}

int TWholeFloor::Count(ERule rule) const {
  return static_cast<int>(std::count_if(faults.begin(), faults.end(),
                                        [rule](const TFault& f) { return f.rule == rule; }));
}

TWholeFloor WholeFloorFaults(TGameFloor& floor, const std::vector<std::string>& guestTypes,
                             bool endless, const std::function<void()>& seated) {
  TWholeFloor whole;
  std::set<std::string> seen;
  std::map<std::string, TWalk> longest;
  TRouteCache routes;
  for (const std::string& type : guestTypes) {
    // Each kind in the place of the one before.
    SeatEverywhere(floor, type);
    floor.UpdateWalkingFloor();
    if (seated) seated();
    std::vector<TWalk> walks;
    for (TFault& fault : FloorFaults(floor, endless, &walks, &routes)) {
      if (fault.rule == ERule::kLongWalk) continue;
      if (!seen.insert(fault.key.empty() ? fault.text : fault.key).second) continue;
      fault.text += " (seated by " + type + ")";
      whole.faults.push_back(std::move(fault));
    }
    for (TWalk& walk : walks) {
      const std::string key = walk.from.what + PointText(walk.from.at) + walk.to.what;
      auto [at, added] = longest.emplace(key, walk);
      if (!added && walk.walked > at->second.walked) at->second = std::move(walk);
    }
  }
  for (auto& [key, walk] : longest) {
    if (!IsNatural(walk)) whole.faults.push_back({ERule::kLongWalk, WalkText(walk)});
    whole.walks.push_back(std::move(walk));
  }
  return whole;
}

void BundleFloorTest::SetUp() {
  SimTest::SetUp();
  catalog.reset();
  ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/setup.xml"));
  platform->GetStringTable()->Load("strings.xml");
  ASSERT_TRUE(TDish::LoadDishTables());
  FW51::TXmlDocument types;
  ASSERT_TRUE(types.LoadFileByName(TCustomerTypeTable::kFile));
  const TiXmlElement* root = types.FirstChildElement("dataroot");
  for (const TiXmlElement* type = root ? root->FirstChildElement("customer") : nullptr; type;
       type = type->NextSiblingElement("customer")) {
    const TiXmlElement* id = type->FirstChildElement("id");
    if (id && id->GetText()) guestTypes.emplace_back(id->GetText());
  }
  ASSERT_FALSE(guestTypes.empty());
}

void BundleFloorTest::TearDown() {
  CloseGame();
  TRestaurantList::DestroyInstance();
  SimTest::TearDown();
}

}  // namespace walk_test
