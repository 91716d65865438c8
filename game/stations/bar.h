#pragma once
// The bar counter: eight stools from top to bottom, whose free stools form seat groups, each an
// eating station a party can be seated at (table ids 100-107, labels "A"-"H"). A new bar has one
// free group over every stool. The floor owns the bar of a layout that has one and lists its
// seat groups with its stations. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "game/stations/eating_station.h"
#include "game/stations/sorted_object.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TFloorDrawList;
class TNelo;

class TBar final : public TSortedObject {
 public:
  static constexpr int kStools = 8;
  static constexpr const char* kArt = "furniture/bar";
  // The restaurant whose bar is its own art, under its folder.
  static constexpr const char* kOwnArtRestaurant = "goddess";
  static constexpr const char* kDividerArt = "furniture/bar_divider";
  static constexpr const char* kStoolFolder = "furniture/barstools/";
  static constexpr int kBoundsWidening = 10;

  // stools: the colour of each stool, top first.
  TBar(TFloorDrawList* drawList, const int* stools, int x, int y);
  ~TBar();
  TBar(const TBar&) = delete;
  TBar& operator=(const TBar&) = delete;

  // A free group over stools [first, end) with their colours and match counts, the smallest
  // free id (100 when all are taken), kept in order of first stool.
  void AddSeatGroup(int first, int end, const int* colours, const int* counts);
  // Gives the group the stools [first, end) and cuts its geometry out of the bar's.
  void LayoutSeatGroup(TEatingStation* group, int first, int end);
  bool OwnsSeatGroup(const TEatingStation* station) const;
  // Where a party on the stools [first, end) shows its hearts and its order bubble: on the
  // counter's right half, in the middle of its stools' share of the counter, clear of the guests,
  // whose figures and request bubbles reach two stools up over the left (the bar's position
  // without the art's points).
  TEatingStation::TSignPoints SignsFor(int first, int end) const;
  // A party was just seated at the group: the free stools before and after its run become
  // groups of their own (unless a group already starts or ends there), and the group shrinks to
  // the stools its party uses. Nothing for a station that is not one of the bar's groups, or a
  // group without an occupied stool.
  void SplitFreeSeats(TEatingStation* group);
  // Merges neighbouring groups that are both free and clean (no spill waiting for the mop), pair
  // by pair from the head of the list, until none are left; the earlier group of a pair in list
  // order survives. Two groups that each hold a rose stay apart, so that neither rose is lost;
  // one rose goes with the survivor. What the heroines queued for a group merged away is
  // theirs for the survivor (heroines: the two slots, either may be null). True when any merged:
  // the floor's station lists must be rebuilt, since merged groups are deleted.
  bool MergeFreeSeatGroups(const std::array<TNelo*, 2>& heroines = {});

  // Once per step: the art's animation moves on.
  void Tick();

  int GetSortKey() override { return GetBounds().top; }
  void Draw() override;
  // The art's frames at the position, 10 px wider on either side.
  FW51::TRect GetBounds() override;
  // How far round a seat group's middle (its centre, or the middle of its stools and seated
  // guests as drawn) a tap is the group's whatever is drawn there: a guest's head and request
  // bubble rise over the stools above, another group's.
  static constexpr int kMiddleReach = 8;
  // The seat group whose middle the point lies on; null where none does.
  TEatingStation* GroupWithMiddleAt(const FW51::TPoint& point) const;
  // A seat group where what it draws on the counter or its stools show at the point; where the
  // counter itself shows, null with drawn set.
  IStation* GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) override;
  // The bar, then the seat views of its groups, for the floor's depth order.
  void AddFloorObjects(std::vector<TSortedObject*>& out);
  // The counter as drawn, and what of its seat groups stands on the floor: where no walker's
  // feet may go.
  void CollectFloorObstacles(std::vector<FW51::TRect>& out) const;

  // Where the heroine stands to serve a group, where its spill lies and where its party's signs
  // show, for a group on each run of stools the bar may be split into: the places any of its
  // groups may use.
  struct TGroupPlaces {
    FW51::TPoint stand;
    FW51::TRect spill;
    TEatingStation::TSignPoints signs;
  };
  std::vector<TGroupPlaces> PlacesOfEveryGroup() const;

  FW51::TPoint GetPosition() const { return position; }
  const std::vector<std::unique_ptr<TEatingStation>>& GetSeatGroups() const { return groups; }

 private:
  // The first pair of free, clean neighbours in list order merged into its first; false when
  // there is none.
  bool MergeOnePair(const std::array<TNelo*, 2>& heroines);
  // The art's point "divider<index>", the border under that stool, from the bar's position.
  bool DividerAt(int index, FW51::TPoint& out) const;
  // The bounds of a group on the stools [first, end): the bar's with every stool, cut at the
  // dividers above and below its stools.
  FW51::TRect GroupBounds(int first, int end) const;

  FW51::TPoint position;
  TFloorDrawList* drawList = nullptr;
  std::shared_ptr<FW51::TAnimatedSprite> art;
  std::shared_ptr<FW51::TTexture> divider;
  std::vector<std::unique_ptr<TEatingStation>> groups;
  // The bounds of the whole bar with every stool, as the groups compute them.
  FW51::TRect stoolsBounds;
};
