#pragma once
// The heroine's helper robot, in restaurants whose layout names it: it hovers after her on a
// copy of her path, carries her third and fourth items and shows them at its own hand points.
// The heroine owns it. Its sprite runs on the game clock. Main thread only.
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"
#include "game/sim/path_finder.h"
#include "game/stations/sorted_object.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

struct TCarriedItem;

class TNeloHelper final : public TSortedObject {
 public:
  static constexpr const char* kRobotArt = "robot/robot";
  static constexpr const char* kBottomArt = "robot/bottom";
  static constexpr const char* kShadowArt = "robot/shadow";
  static constexpr int kCapacity = 2;
  // It keeps beside the heroine: her position scaled to wide art, then this far right.
  static constexpr float kSideGap = 35.0f;
  // Where its picture there covers something, it tries this much farther out, twice.
  static constexpr float kFartherOut = 18.0f;
  // And at last the nearest place round her up to this far (px) from her.
  static constexpr float kFarthestRest = 108.0f;
  // It hovers this far (px) above the line of the path it walks.
  static constexpr float kHoverLift = 40.0f;
  // Seconds standing still with nothing to carry before an idle animation.
  static constexpr float kIdleDelay = 4.0f;
  // The hover bob: pixels up and down, one swing a second.
  static constexpr float kBobHeight = 4.0f;
  // A camera's flash shows this far above the hand.
  static constexpr int kFlashLift = 11;

  TNeloHelper();
  ~TNeloHelper();
  TNeloHelper(const TNeloHelper&) = delete;
  TNeloHelper& operator=(const TNeloHelper&) = delete;

  // Position = the point x 0.5333, then 35 px to the right.
  void SetPosition(const FW51::TVec2& point);
  // Walks a copy of her finished path, ending at RestBeside her destination.
  void Follow(const TPathFinder& heroinePath);
  // Where it comes to rest when she stands at the point: beside her on open floor, 35 px right
  // of her, else left, else farther out on either side, else 35 px behind her, else in front,
  // else the nearest place round her 35 to 108 px away that a leg from her (up or down, then
  // across, or across first) reaches over free floor; each where her grid leaves the floor free and
  // its picture covers none of what it keeps clear of. Else the first side her grid leaves free;
  // else on her own spot (a table or its guests stand all round).
  FW51::TVec2 RestBeside(const TPathFinder& heroinePath, const FW51::TVec2& point) const;
  // Its picture as drawn at rest over the point of its path, its bob included.
  FW51::TRect PictureAt(const FW51::TVec2& point) const;
  // A picture on the floor it is not to be drawn over where it comes to rest, and the line it is
  // drawn by (drawn over it from a greater sort key on).
  struct TKeepClear {
    FW51::TRect picture;
    int sortKey = 0;
  };
  // What it keeps clear of (tables, their chairs and guests, the stations on the floor).
  void SetKeepClear(std::vector<TKeepClear> pictures) { keepClear = std::move(pictures); }
  // Its sort key at rest over the point of its path.
  static int SortKeyAt(const FW51::TVec2& point) { return static_cast<int>(point.y - kHoverLift); }
  void StopFollow();
  // The standing or walking pose for its load (above 2 changes nothing).
  void ChooseCarryAnimation(bool standing, int load);
  // The heroine's load for it and the first of the hand records it shows (may be null).
  void SetLoad(int count, const TCarriedItem* hands);
  // One step after the heroine moved: its walk along the copied path (px/s), the pose for the
  // load, the hover and, after 4 s standing still with nothing to carry, an idle animation.
  void Update(float seconds, float speed, int load);
  // Once per step: its sprite moves on to the game clock.
  void Tick();

  int GetSortKey() override { return static_cast<int>(position.y); }
  // Its shadow, bottom and body (mirrored facing left), shifted by the frame offset, bobbing
  // while it hovers, and the items of the shown hands other than food.
  void Draw() override;
  FW51::TRect GetBounds() override;

  const FW51::TVec2& GetPosition() const { return position; }
  bool IsFollowing() const { return following; }
  int GetCapacity() const { return capacity; }
  int GetLoad() const { return load; }
  const TCarriedItem* GetShownHands() const { return shownHands; }
  int GetFacing() const { return facing; }
  int GetFrameOffset() const { return frameOffset; }
  float GetHoverTime() const { return hoverTime; }
  float GetIdleTime() const { return idleTime; }
  // The frame drawn: the sprite's own shifted by the frame offset, kept within the art.
  int GetShownFrame();
  const std::shared_ptr<FW51::TAnimatedSprite>& GetSprite() const { return robot; }
  TPathFinder& GetPathFinder() { return pathFinder; }

 private:
  int facing = 0;
  std::shared_ptr<FW51::TAnimatedSprite> robot;
  std::shared_ptr<FW51::TTexture> bottom;
  std::shared_ptr<FW51::TTexture> shadow;
  FW51::TVec2 position;
  bool following = false;
  TPathFinder pathFinder;
  float hoverTime = 0;
  int frameOffset = 0;
  int capacity = kCapacity;
  float idleTime = 0;
  int load = 0;
  const TCarriedItem* shownHands = nullptr;
  std::vector<TKeepClear> keepClear;
  // The waypoints of its last leg, from her path's end to where it rests.
  int restLeg = 0;
};
