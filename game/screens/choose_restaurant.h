#pragma once
// The restaurant map (window type "ChooseRestaurant", named "chooserestaurant" in its screen):
// the catalogue's restaurants stand on it as tappable areas, each with its row of ten level
// buttons "level<n>" (n = 10 x map index + level; the map index is the restaurant's place in the
// catalogue, the rate-the-app sign "ratetheapp" not counted, and 0 for a name it lacks), the
// heroine ("mapnelo", TMapNelo) standing in front of the restaurant of the level to play. In a story game the
// map opens on the last level played while it is open, and only an open restaurant becomes
// current: a tap on one shows its open levels' buttons with its next level to play current, on
// a locked one the unlock pop-up opens and on "ratetheapp" the rate-the-app pop-up, each on the
// next animation tick; in
// an endless game a press and release on one restaurant opens the difficulty pop-up. The map
// plays its music and keeps the restaurants' and statues' pictures loaded. Also the window that
// draws nothing of its own ("ChooseRestaurantGoddess").
//
// Lua globals, bound to the newest map; once it is gone they answer defaults (false, ""):
// SetupGame(), ReleaseMapAssets(), ShowComic(), ShowGoddessComic(), MoveNeloToLevel(restaurant,
// level), MoveNeloToGameEndPosition(), DoBackflip(), GetClickedRestaurantName().
#include <lua.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/screens/screen_identity.h"
#include "script/lua_owned_binding.h"
#include "windows/touch_dispatcher.h"

namespace FW51 {
class TButton;
class TSound;
class TTexture;
}  // namespace FW51

class TMapNelo;

// One restaurant of the map: its pictures (kept loaded, never drawn by the map), its area
// (location and size from the catalogue) and whether it has a playable level.
struct TMapRestaurant {
  std::shared_ptr<FW51::TTexture> up;
  std::shared_ptr<FW51::TTexture> down;
  std::shared_ptr<FW51::TTexture> locked;
  FW51::TVec2 location;
  FW51::TVec2 size;
  bool unlocked = false;
  FW51::str name;
};

class TChooseRestaurant : public TScreenIdentity<TChooseRestaurant> {
 public:
  static constexpr const char* kClassName = "TChooseRestaurant";
  static constexpr const char* kTypeName = "ChooseRestaurant";
  static constexpr int kLevelButtons = 50;
  // Rows of ten level buttons: the map holds the first five restaurants' levels.
  static constexpr int kMapRestaurantRows = kLevelButtons / 10;
  static constexpr int kStatueCount = 7;
  static constexpr int kAnimateMs = 20;
  static constexpr const char* kUnlockPopupLua = "DoModal('scripts/restaurantpopup_unlock.lua');";
  static constexpr const char* kRateAppLua = "DoModal('scripts/rateapp.lua');";
  static constexpr const char* kDifficultyScript = "scripts/choosedifficulty.lua";

  // Takes the touches nobody else takes: their moves and releases go to the map.
  class TChooseRestaurantTouchHandler : public FW51::TTouchHandler {
   public:
    explicit TChooseRestaurantTouchHandler(TChooseRestaurant* map) : map(map) {}
    const char* ClassName() const override { return "TChooseRestaurantTouchHandler"; }
    // A press starts an endless game's pick (never claimed); a move goes to OnMouseMove, a
    // release to OnMouseUp; only while the map's modal window is on top.
    bool OnTouchBegan(FW51::TTrackedTouch* touch) override;
    bool OnTouchChanged(FW51::TTrackedTouch* touch) override;

   private:
    TChooseRestaurant* map;
  };

  // Lists the restaurants "diner", "toshiros" and "ratetheapp" of the catalogue, binds the Lua
  // globals, loads the pictures and sounds, records the game mode and starts the music.
  TChooseRestaurant();
  // Stops the music.
  ~TChooseRestaurant() override;

  // Finds the heroine, hides the other mode's parts, shows the best score and starts the
  // animation.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Nothing of its own.
  void Draw() override {}
  // The instructions, and the pop-ups a tap asked for.
  bool Animate() override;
  bool OnMouseDown(const FW51::TPoint& point) override;
  bool OnMouseUp(const FW51::TPoint& point) override;
  bool OnMouseMove(const FW51::TPoint& point) override;
  // (0, 0, 1024, 768).
  virtual bool GetDesignRect(FW51::TRect* rect);

  // The first area that holds the point; null when none.
  TMapRestaurant* FindRestaurantAt(const FW51::TPoint& point);
  // Shows level buttons first to last, hides the others.
  void ShowLevelButtons(int first, int last);
  // Makes the open restaurant current at its next level to play, shows its open plates and
  // sends the heroine there.
  void ShowRestaurant(const FW51::str& name);
  // The restaurant's last open level (its next to play), 0 to 9.
  static int NextLevel(const FW51::str& restaurant);
  // The current player's best score of that level, in "bestscore".
  void ShowBestScore(const FW51::str& restaurant, int level);
  // The restaurant's place among the catalogue's restaurants (the sign not counted), 0 for a
  // name the catalogue lacks or one beyond the map's rows.
  static int GetRestaurantIndex(const FW51::str& name);

  // The Lua functions.
  void SetupGame();
  void ReleaseMapAssets();
  bool ShowComic() { return showComic; }
  bool ShowGoddessComic() { return goddessComic; }
  // Sends the heroine to the spot of the level (PlaceNelo there, or at the level before's spot
  // while the session's animate flag is set, which it clears), rings its plate and shows its
  // best score; nothing without its plate.
  void MoveNeloToLevel(const FW51::str& restaurant, int level);
  void MoveNeloToGameEndPosition();
  // Where the heroine stands for level button n (10 x map index + level): in front of that
  // restaurant's picture on the map, the ten levels spread along its front; none for a map
  // index without a restaurant.
  std::optional<FW51::TPoint> GetNeloSpot(int n) const;
  void DoBackflip();
  FW51::str GetClickedRestaurantName();

  const std::vector<std::unique_ptr<TMapRestaurant>>& GetRestaurants() const { return areas; }
  TMapRestaurant* GetClickedRestaurant() const { return clicked; }
  TMapNelo* GetNelo() const { return nelo; }
  int GetMapRestaurantIndex() const { return mapIndex; }
  bool IsUnlockPopupAsked() const { return unlockPopup; }
  bool IsRateAppPopupAsked() const { return rateAppPopup; }
  const std::shared_ptr<TChooseRestaurantTouchHandler>& GetTouchHandler() const {
    return touchHandler;
  }

 private:
  // choose_restaurant_lua.cpp
  void RegisterLuaFunctions(lua_State* state);

  // Level button n of the subtree; null when missing or not a button.
  FW51::TButton* FindLevelButton(int n);
  void PlayPickSound();
  bool IsEndless() const;
  // The heroine at the spot, lifted to settle onto it.
  void PlaceNelo(const FW51::TPoint& spot);

  std::vector<std::unique_ptr<TMapRestaurant>> areas;
  TMapRestaurant* clicked = nullptr;
  std::array<std::shared_ptr<FW51::TTexture>, kStatueCount> statues;
  bool showComic = false;
  bool goddessComic = false;
  std::shared_ptr<FW51::TSound> pickSound;
  TMapNelo* nelo = nullptr;
  bool unlockPopup = false;
  bool rateAppPopup = false;
  int mapIndex = -1;
  std::shared_ptr<FW51::TSound> music;
  std::shared_ptr<FW51::TSound> mapSound;
  std::shared_ptr<TChooseRestaurantTouchHandler> touchHandler;
  FW51::TLuaBindingOwner luaOwner;
};

// A window that draws nothing of its own, for screen scripts.
class TChooseRestaurantGoddess : public TScreenIdentity<TChooseRestaurantGoddess> {
 public:
  static constexpr const char* kClassName = "TChooseRestaurantGoddess";
  static constexpr const char* kTypeName = "ChooseRestaurantGoddess";

  void Draw() override {}
};
