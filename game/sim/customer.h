#pragma once
// One member of a customer party: a figure whose body animation is tinted in the customer's
// colour, with a legs layer, anger smoke, a heart that grows, a menu, a cup and a request
// bubble. The party decides; the customer turns that into poses (named animations of its art),
// walks to its seat and draws itself. Its sprites run on the game clock and move on only in
// Tick, once per simulation step; drawing changes nothing. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/sim/party_state.h"

namespace FW51 {
struct TDrawParams;
class TAnimatedSprite;
class TAnimatedTexture;
class TTexture;
}  // namespace FW51

// The art of one customer, from its folder.
struct TCustomerArt {
  // Loads the art of the folder: body and tint animations, legs, the shared effects and props.
  void Load(const FW51::str& folder);

  std::shared_ptr<FW51::TAnimatedSprite> body;  // game clock
  std::shared_ptr<FW51::TAnimatedSprite> tint;  // shows the body's frame
  std::shared_ptr<FW51::TTexture> legs;
  std::shared_ptr<FW51::TTexture> legsTint;
  std::shared_ptr<FW51::TAnimatedSprite> smoke;      // game clock
  std::shared_ptr<FW51::TAnimatedSprite> heartGrow;  // game clock
  std::shared_ptr<FW51::TTexture> menu;
  std::shared_ptr<FW51::TTexture> cup;
  // The body animation last started.
  FW51::str animationName;
};

class TCustomer {
 public:
  static constexpr float kWalkSpeed = 700.0f;  // pixels a second
  static constexpr float kMenuScale = 0.7f;
  static constexpr int kBubbleLift = 14;
  // Folder parts with a meaning.
  static constexpr const char* kKidFolder = "kid_";
  static constexpr const char* kArtRoot = "customers/";
  static constexpr const char* kRequestBubble = "ui/bubbles/request_bubble";
  // What a bubble shows for the requests every restaurant shares; the snacks are each
  // restaurant's own ("%s" is the restaurant's folder), and so is the cup a guest drinks from.
  static constexpr const char* kSnackIconFormat = "%srequests/request_snack";
  static constexpr const char* kSnack2IconFormat = "%srequests/request_snack2";
  static constexpr const char* kCupFormat = "%sfood/cup";
  static constexpr const char* kDessertIcon = "ui/bubbles/request_dessert";
  static constexpr const char* kSpillIcon = "ui/bubbles/request_spill";
  static constexpr const char* kPhotoIcon = "ui/bubbles/request_photo";

  // Starts in the waiting pose at (0, 0).
  TCustomer(int colour, const FW51::str& artFolder, int mood);
  ~TCustomer();
  TCustomer(const TCustomer&) = delete;
  TCustomer& operator=(const TCustomer&) = delete;

  // The pose of a party state.
  void PlayStateAnimation(int state);
  // Jumps there (walk false) or walks there, turning to the facing half-way.
  void MoveTo(const FW51::TPoint& point, bool facingLeft, bool walk);
  // Jumps to stand with the feet at the point (position lowered by half the art's height).
  void PlaceAt(const FW51::TPoint& point);
  // Walks toward the target at kWalkSpeed; true when it was not at the target.
  bool Step(float dt);

  // Poses.
  void PlayIdle();
  void PlayStand(bool force);
  void PlayPaying();
  // direction: 0 left, 1 right, 2 up, 3 down (where the upset came from); negative: sitting.
  void PlayMadReaction(bool loop, int direction);
  void PlayHeartGrow();
  void SetHighlight(bool on);
  void Drink();
  void StopDrinking();
  void PlayCameraSmile();
  void EndCameraSmile();
  void PlayLeanIn();
  void EndLeanIn();
  void SetCallPose(bool on);
  void GiveUpBaby();
  void PlayBabyMood(bool happy);

  // The body animation still runs.
  bool IsAnimating() const;
  bool IsDrinking() const { return drinking; }
  // "ReadMenu_Baby", or "ReadMenu" when asked is true.
  bool IsReadingMenu(bool asked) const;

  // The truncated position plus the named point of the body's current frame (x mirrored when
  // facing left); the position alone when the frame has no such point.
  FW51::TPoint GetNamedPoint(const char* name) const;
  // The body's current frame around the truncated position, mirrored as it is drawn; empty
  // there without art.
  FW51::TRect GetBounds() const;
  // Where a request bubble shows over the customer; empty without the bubble's picture.
  FW51::TRect GetRequestBubbleRect() const;
  bool HitTest(const FW51::TPoint& point, bool withBubble) const;
  // False: the customer blocks nothing.
  bool GetObstacleRect(FW51::TRect& out) const;

  // Once per simulation step, with the party's state: advances the sprites on the game clock,
  // keeps lovebirds in step, and ends what ended (the cup, the smoke, the pre-food pose).
  void Tick(int partyState, bool foodOnTheWay);
  void DrawLegs();
  // Whether DrawLegs shows the legs at the point, a pixel's centre.
  bool AreLegsDrawnAt(const FW51::TVec2& point) const;
  void Draw(int partyState, bool foodOnTheWay, int requestKind);
  // Whether Draw with these values shows the customer (or what it holds, or its request bubble)
  // at the point, a pixel's centre.
  bool IsDrawnAt(const FW51::TVec2& point, int partyState, int requestKind) const;

  int GetState() const { return state; }
  int GetMood() const { return mood; }
  void SetMood(int value) { mood = value; }
  int GetColor() const { return colour; }
  bool IsReacting() const { return reacting; }
  bool IsLeaning() const { return leaning; }
  bool IsSmiling() const { return smiling; }
  bool IsPreFood() const { return preFood; }
  bool IsHighlighted() const { return highlighted; }
  bool IsStanding() const { return standing; }
  bool IsHoldingBaby() const { return holdingBaby; }
  bool IsFacingLeft() const { return facingLeft; }
  bool IsSeatedMarked() const { return seatedMark; }
  void SetSeatedMark(bool on) { seatedMark = on; }
  int GetSeat() const { return seat; }
  void SetSeat(int value) { seat = value; }
  const FW51::TVec2& GetPosition() const { return position; }
  const FW51::TVec2& GetTarget() const { return target; }
  const FW51::TPoint& GetSitOffset() const { return sitOffset; }
  int GetHalfHeight() const { return halfHeight; }
  const FW51::str& GetArtFolder() const { return artFolder; }
  const FW51::str& GetAnimationName() const { return art.animationName; }
  const FW51::str& GetBaseStandName() const { return baseStandName; }
  const TCustomerArt& GetArt() const { return art; }
  const std::shared_ptr<FW51::TTexture>& GetRequestIcon(int kind) const;
  TCustomer* GetPreviousPartner() const { return previousPartner; }
  TCustomer* GetNextPartner() const { return nextPartner; }
  void SetPreviousPartner(TCustomer* partner) { previousPartner = partner; }
  void SetNextPartner(TCustomer* partner) { nextPartner = partner; }

 private:
  // The request bubble's middle: a little above the body's smoke point.
  FW51::TPoint RequestBubblePoint() const;
  // Plays the named body animation (with "_Baby" when asked and holding a baby).
  void Play(const char* name, bool babyForm);
  int BodyFrame() const;
  // Draws the texture at the named point, mirrored like the customer.
  // One thing Draw draws: a texture or a sprite at a point, mirrored as the customer faces.
  struct TPiece {
    FW51::TTexture* texture = nullptr;
    FW51::TAnimatedSprite* sprite = nullptr;
    FW51::TPoint at;
  };
  // Visits what Draw draws, back to front, until the visit answers true; answers whether it did.
  bool VisitDrawing(int partyState, int requestKind,
                    const std::function<bool(const TPiece&)>& visit) const;
  FW51::TDrawParams PieceParams(const FW51::TPoint& at) const;
  // Where the legs are drawn; none without their art or when the pose hides them.
  std::optional<FW51::TVec2> LegsPoint() const;
  // Where the menu in the hands is drawn; none without its art or point.
  std::optional<FW51::TPoint> MenuPoint() const;
  int MirrorFlags() const;

  int state = eWaiting;
  int mood = 0;
  bool reacting = false;
  int colour = 0;
  FW51::TVec2 position;
  FW51::TVec2 target;
  bool seatedMark = false;
  bool drinking = false;
  bool leaning = false;
  bool smiling = false;
  bool preFood = false;
  bool facingLeft = false;
  bool targetFacingLeft = false;
  bool holdingBaby = false;
  bool babyVariant = false;
  float halfWayX = 0;
  bool highlighted = false;
  int seat = 0;
  bool standing = true;
  int halfHeight = 0;
  TCustomerArt art;
  FW51::str baseStandName;
  FW51::TPoint sitOffset;
  std::shared_ptr<FW51::TTexture> requestBubble;
  std::array<std::shared_ptr<FW51::TTexture>, eRequestKindCount> requestIcons;
  FW51::str artFolder;
  TCustomer* previousPartner = nullptr;
  TCustomer* nextPartner = nullptr;
};
