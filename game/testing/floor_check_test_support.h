#pragma once
// Test support of the floor check (bundle_floors_test.cpp): one floor, open in the game window
// as the game opens it, checked. Its furniture and stations are drawn one by one and read back:
// no two pieces overlap as drawn, every chair shows most of itself on the drawn floor, the
// heroine starts on the floor she walks with her figure clear of furniture, every place of a
// full waiting line (six parties of six) stands on the waiting carpet clear of furniture, and no
// bubble of a seated party (its order, a member's request) lies over a station or a counter slot
// the player clicks. With a party at every table and on every stool of the bar, each showing its
// hearts, its order bubble, its number sign and every request bubble its guests can show:
// nothing of one table (its guests, hearts or bubbles) covers another table's cloth, chairs or
// number sign, the signs of a party at the bar stand by its own stools over nothing of another
// party there, no request bubble covers the face of the guest who asks, the middle of every
// table's cloth answers a click for that table, and every guest sits on its chair or stool. The
// heroine's stand spot at every table and station is on the floor she walks, her figure there
// clear of every other table as drawn; the closed sign stands clear of the furniture and the
// guests.
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "game/testing/floor_mask_test_support.h"
#include "testing/image_compare.h"

class TEatingStation;
class TGame;
class TGameFloor;

namespace floor_check {

// What the check says of a floor.
enum class EFault {
  // Two pieces of furniture or stations over each other as drawn.
  kOverlap,
  // A chair that shows less than most of itself on the floor as drawn.
  kHiddenChair,
  // The heroine's start spot off the floor she walks, or her figure there over furniture.
  kHeroineSpot,
  // A place of the waiting line over furniture, or its guests' feet off the carpet.
  kLinePlace,
  // A seated party's order bubble or a guest's request bubble over something the player clicks.
  kBubble,
  // A sign of one table (its hearts, its order bubble, a request bubble) over another table's
  // cloth, chairs or number sign.
  kCover,
  // A guest of one table, drawn in front, over another table's cloth, chairs or number sign.
  kGuestCover,
  // A sign of a party at the bar (its hearts, its order bubble) over another party's guests,
  // signs or number sign there, or nearer another party's stools than its own.
  kBarSign,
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
  // A table or a seat group of the bar left without a party when every one is seated, or a
  // guest of a seated party without a chair or stool to sit on.
  kUnseated,
};

struct TFault {
  EFault kind;
  std::string text;
  FW51::TRect where;
};

// A party of the kind of guest at every eating station of the floor left without one, as the
// game seats one dropped from the waiting line: as many guests as the station seats (six at
// most), guest k of the colour colour(k), the parties' ids after firstId. A station the floor does
// not seat is not tried again; the stations left without a party are returned.
std::vector<TEatingStation*> SeatParties(TGameFloor& floor, int firstId, int (*colour)(int),
                                         const std::string& type = "default");

// The faults, one a line.
std::string FaultList(const std::vector<TFault>& faults);

// The floor open in the game window, checked under the name (what each fault begins with): the
// dishes the level's guests order and the kinds of guest it brings. The floor as a full day
// shows it, what failed framed in red, goes into picture.
std::vector<TFault> CheckFloor(const std::string& name, const std::string& restaurant,
                               TGame& game, TMaskCache& cache, std::vector<FW51::str> dishes,
                               std::vector<std::string> guestTypes, kxtest::TImage& picture);

}  // namespace floor_check
