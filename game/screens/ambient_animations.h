#pragma once
// The main menu's scenery: keyframed animations that rest on a frame and start now and then at
// random, on a tap, or at once and for good, each with its sound. TAmbientAnimations holds,
// steps, draws and hit-tests a set of them; five layers, one per depth of the menu, add their
// own in their constructors. The base has no window type; each layer has its own, and a
// layer's kind tests accept its own class id and FW51::TWindow's only, never the base's.
//
// Every sprite runs on the game session's second clock, which each step sets to the platform
// time; the random starts draw from the window's own generator, seeded with the platform time
// at construction (tests seed it again). Everything is placed with the layout offset (128, 0).
#include <memory>
#include <vector>

#include "core/random.h"
#include "core/rect.h"
#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "windows/touch_dispatcher.h"

namespace FW51 {
class T2dEffect;
class TAnimatedSprite;
class TSound;
}  // namespace FW51

class TAmbientAnimations : public TScreenIdentity<TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TAmbientAnimations";
  static constexpr const char* kMainAnimation = "main";

  // Where an animation is drawn, before the layout offset.
  struct TPlacement {
    int x = 0;
    int y = 0;
    float scale = 1.0f;
    float rotation = 0.0f;  // radians
    int flags = 0;          // FW51::TDrawParams flags
    int blendMode = 0;      // a blend mode of the effects: 0 alpha blending, 2 additive, ...
  };

  struct TAnimation {
    int kindId = 0;  // placements go to every record of the id
    FW51::str name;
    int restFrame = 0;    // shown while idle; -1 shows nothing
    int repeatCount = 0;  // plays of "main" per start
    int countdown = 0;    // plays still due; 0 or below: idle
    bool autostart = false;
    bool touchable = false;
    FW51::TRect touchRect;     // left and top inclusive, right and bottom exclusive
    float startChance = 0.0f;  // per step, while idle
    std::vector<std::unique_ptr<TPlacement>> placements;
    std::shared_ptr<FW51::TAnimatedSprite> sprite;
    std::shared_ptr<FW51::TSound> sound;  // may be empty
  };

  // Claims a beginning touch on an idle touchable animation of its window while the window's
  // dialog is the top one.
  class TAmbientAnimationTouchHandler : public FW51::TTouchHandler {
   public:
    explicit TAmbientAnimationTouchHandler(TAmbientAnimations* window) : window(window) {}
    bool OnTouchBegan(FW51::TTrackedTouch* touch) override;
    bool OnTouchChanged(FW51::TTrackedTouch* touch) override;

   private:
    TAmbientAnimations* window;
  };

  // Seeds the generator, registers the touch handler, sets the layout offset.
  TAmbientAnimations();
  // Unregisters the touch handler; the records go with their sprites and sounds.
  ~TAmbientAnimations() override;

  // Steps at every update of the dialog.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Sets the second clock to the platform time, then gives each idle record its random chance
  // to start; true.
  bool Animate() override;
  // Every placement of every record with its blend mode; an animation that ended plays again
  // while plays are due, else rests.
  void Draw() override;

  // The offset of GetLandscapeOffset when on, (0, 128) when off. Nothing calls it.
  virtual void SetLandscape(bool on);
  // (128, 0).
  virtual FW51::TPoint GetLandscapeOffset() const;

  void AddAnimation(int kindId, const FW51::str& name, int restFrame, int repeatCount,
                    bool autostart, bool touchable, int left, int top, int right, int bottom,
                    float startChance, const FW51::str& sound);
  void AddPlacement(int kindId, int x, int y, float scale, float rotation, int blendMode,
                    int flags);
  // The first idle touchable record whose rectangle (with the layout offset) holds the point,
  // in window coordinates, plays at once with its sound: true.
  bool HitTest(const FW51::TPoint& point);
  // The mouse's road to the same: a press on a touchable animation plays it.
  bool OnMouseDown(const FW51::TPoint& point) override { return HitTest(point); }

  const std::vector<std::unique_ptr<TAnimation>>& GetAnimations() const { return animations; }
  FW51::TRandom& GetRandom() { return random; }
  const FW51::TPoint& GetLayoutOffset() const { return layoutOffset; }
  const std::shared_ptr<TAmbientAnimationTouchHandler>& GetTouchHandler() const {
    return touchHandler;
  }

 protected:
  // One row of a layer's table: an animation with its one placement.
  struct TRow {
    int kindId;
    const char* name;
    int restFrame;
    int repeatCount;
    bool autostart;
    bool touchable;
    FW51::TRect touchRect;
    float startChance;
    const char* sound;  // null for none
    TPlacement placement;
  };
  template <size_t N>
  void AddRows(const TRow (&rows)[N]) {
    for (const TRow& row : rows) AddRow(row);
  }

 private:
  void AddRow(const TRow& row);
  // One placement of the record: the record plays again or rests when its play ended, then it
  // is drawn with the placement's blend mode, which is set back to alpha blending after.
  void DrawPlacement(TAnimation& animation, const TPlacement& placement, FW51::T2dEffect& effect);
  static void PlaySound(const TAnimation& animation);

  std::vector<std::unique_ptr<TAnimation>> animations;
  FW51::TPoint layoutOffset;
  FW51::TRandom random;
  std::shared_ptr<TAmbientAnimationTouchHandler> touchHandler;
};

class TMainMenuForegroundAnimations
    : public TScreenIdentity<TMainMenuForegroundAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuForegroundAnimations";
  static constexpr const char* kTypeName = "MainMenuForegroundAnimations";
  // The three sparkles, additive, playing for good.
  TMainMenuForegroundAnimations();
};

class TMainMenuMiddlegroundAnimations
    : public TScreenIdentity<TMainMenuMiddlegroundAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuMiddlegroundAnimations";
  static constexpr const char* kTypeName = "MainMenuMiddlegroundAnimations";
  // The heroine: body, ponytail, wink (on a tap) and blink.
  TMainMenuMiddlegroundAnimations();
};

class TMainMenuBackgroundAnimations
    : public TScreenIdentity<TMainMenuBackgroundAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuBackgroundAnimations";
  static constexpr const char* kTypeName = "MainMenuBackgroundAnimations";
  // The birds, the street sign, the grandmother and her eyes, three butterflies.
  TMainMenuBackgroundAnimations();
};

class TMainMenuTitleAnimations
    : public TScreenIdentity<TMainMenuTitleAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuTitleAnimations";
  static constexpr const char* kTypeName = "MainMenuTitleAnimations";
  // The title leaf.
  TMainMenuTitleAnimations();
};

class TMainMenuVidadUzivezAnimations
    : public TScreenIdentity<TMainMenuVidadUzivezAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuVidadUzivezAnimations";
  static constexpr const char* kTypeName = "MainMenuVidadUzivezAnimations";
  // The cooking-gadget logo, on a tap.
  TMainMenuVidadUzivezAnimations();
};
