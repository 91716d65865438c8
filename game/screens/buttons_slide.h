#pragma once
// The main menu's sliding items (window type "ButtonsSlide"): its children are the logo, the
// heroine, the gadget logo, the upgrade button and the four landscape button groups. Each slides
// into its place from its distance after its own delay, easing along a cubic curve; when the
// display turns, the items of the other orientation slide back out (their delays re-armed) and
// those of the new one slide in. The items move every 16 ms on an engine task of the window's
// own on the platform's task list.
//
// Lua global, bound to the newest window (nothing once it is gone):
// AddButtonAnimation(name, kind, distance, speed, delay).
#include <lua.hpp>

#include <vector>

#include "core/str.h"
#include "core/vec.h"
#include "game/screens/screen_identity.h"
#include "script/anim_task.h"
#include "script/lua_owned_binding.h"

// A cubic Bezier curve of four control points.
struct TCubicBezier {
  FW51::TVec2 p0;
  FW51::TVec2 p1;
  FW51::TVec2 p2;
  FW51::TVec2 p3;

  TCubicBezier() = default;
  TCubicBezier(const FW51::TVec2& p0, const FW51::TVec2& p1, const FW51::TVec2& p2,
               const FW51::TVec2& p3)
      : p0(p0), p1(p1), p2(p2), p3(p3) {}

  // The point at t, in float.
  void Evaluate(float t, FW51::TVec2* out) const;
};

class TButtonsSlide;

// Steps its window every 16 ms on the platform's millisecond clock.
class TUpdateButtonsSlideTask : public FW51::TAnimTask {
 public:
  explicit TUpdateButtonsSlideTask(TButtonsSlide* window) : window(window) {}
  // The window's update; true.
  bool Run() override;

 private:
  TButtonsSlide* window;
};

class TButtonsSlide : public TScreenIdentity<TButtonsSlide> {
 public:
  static constexpr const char* kClassName = "TButtonsSlide";
  static constexpr const char* kTypeName = "ButtonsSlide";
  static constexpr int kStepMs = 16;
  // The shift of the landscape-only placements.
  static constexpr int kLandscapeShift = 128;

  // Which way an item slides in which orientation.
  enum EKind : int {
    kPortraitVertical = 0,  // in while portrait, vertical
    kLandscape = 1,         // in while landscape, horizontal
    kAlwaysHorizontal = 2,  // in, horizontal; shifted in landscape
    kAlwaysVertical = 3,    // in, vertical; shifted in landscape
    kFixed = 4,             // never moved
    kPortraitOnly = 5,      // in and shown while portrait, horizontal
    kLandscapeOnly = 6,     // in and shown while landscape, horizontal; shifted
  };

  struct TSlide {
    FW51::str windowName;
    int kind = 0;
    int distance = 0;    // the offset the item starts from
    int resetDelay = 0;  // ms, re-armed after the item slid out
    int offset = 0;      // from home, along the kind's axis
    int delay = 0;       // ms still to wait
    int speed = 0;
    int homeX = 0;
    int homeY = 0;
    float step = 0.0f;      // progress per update
    float progress = 0.0f;  // 0 at the distance, 1 at home
    TCubicBezier curve;
  };

  // Binds the Lua global.
  TButtonsSlide();
  // Takes the task off the platform's list.
  ~TButtonsSlide() override;

  // Adds the menu's ten items, puts them at their distance and starts the task.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;

  // A record for the named window of the subtree, at its present place; nothing for a name
  // not there, or for distance 0 (no finite step; traced).
  void AddButtonAnimation(const FW51::str& name, int kind, int distance, int speed, int delay);
  // One step of every record, then the positions.
  void Update();
  // Puts every item where its record says for the display's orientation.
  void ApplyPositions();

  const std::vector<TSlide>& GetSlides() const { return slides; }
  const TUpdateButtonsSlideTask* GetTask() const { return task; }

 private:
  // buttons_slide_lua.cpp
  void RegisterLuaFunctions(lua_State* state);

  std::vector<TSlide> slides;
  TUpdateButtonsSlideTask* task = nullptr;
  FW51::TLuaBindingOwner luaOwner;
};
