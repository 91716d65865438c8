#pragma once
// The backdrop of the restaurant floor and the owner of its music. It loads the restaurant's
// setup file into the restaurant layout document, draws the background picture, the scrolling
// pictures behind it, the flashlight cover, up to nine background layers chosen by the
// background state ("upgrades/bgstate.xml"), the decor upgrades the player owns (frames of
// "upgrades/upgrades.xml") and, in "diner", a text banner; it decides the table upgrade level
// from the decor upgrades, keeps the table pictures loaded and plays the intro and the level
// music. The floor embeds it, built first. Which music track plays is a cosmetic choice. Main
// thread only.
#include <lua.hpp>

#include <memory>
#include <optional>
#include <vector>

#include "core/asset_map.h"
#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "core/xml_document.h"
#include "game/sim/restaurant_layout.h"
#include "render/texture_cover.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TSound;
class TTextGraphic;
class TTexture;
}  // namespace FW51

class TRestaurantScene {
 public:
  static constexpr const char* kUpgradesFile = "upgrades/upgrades.xml";
  static constexpr const char* kBackgroundStateFile = "upgrades/bgstate.xml";
  static constexpr const char* kUpgradesFolder = "upgrades/";
  static constexpr const char* kBackground = "background";
  static constexpr const char* kMusicFolder = "audio/music/";
  static constexpr const char* kMusicTracks[3] = {"audio/music/music_c", "audio/music/music_i",
                                                  "audio/music/music_j"};
  static constexpr const char* kMusicMarks[3] = {"music_c", "music_i", "music_j"};
  // Music files: the old kind and the Ogg Vorbis files of this build.
  static constexpr const char* kMusicExtensions[2] = {".caf", ".ogg"};
  static constexpr const char* kOwnMusicOptions = "?group=1";
  static constexpr const char* kTableArt[4] = {"tables/6top.xml", "tables/4top.xml",
                                               "tables/2top.xml", "tables/2_2top.xml"};
  static constexpr const char* kPauseMusicFunction = "PauseMusic";
  // The banner of the restaurant "diner", shown with layer slot 6.
  static constexpr const char* kBannerRestaurant = "diner";
  static constexpr const char* kBannerLabel = "game.diner_banner";
  static constexpr const char* kBannerFont = "assets/fonts/caliban.mvec";
  static constexpr const char* kBannerJapaneseFont = "assets/fonts/default.mvec";
  static constexpr int kBannerSlot = 6;
  static constexpr int kBannerLift = 446;

  TRestaurantScene();
  ~TRestaurantScene();
  TRestaurantScene(const TRestaurantScene&) = delete;
  TRestaurantScene& operator=(const TRestaurantScene&) = delete;

  // Loads the background picture and the waiting line's carpet when none is held, then appends
  // the layout's scrolling backgrounds. ClearBackground drops them all.
  void LoadBackground();
  void ClearBackground();
  // Shows exactly the slots listed under "state<n>" of the background-state file.
  void SetBackgroundState(int state);
  // The decor state of a slot: its upgraded picture (state >= 0) or none; for the slot of the
  // highest decor number the table upgrade level becomes state + 1.
  void SetDecorState(int slot, int state);
  void CommitDecorStates();
  // Seconds: moves the scrolling backgrounds.
  void Update(float seconds);
  void Draw();
  // The waiting line's carpet, centred on its point; the background's drawing draws it too.
  void DrawCarpet();
  void DrawOverlay() {}
  void FinishFade() {}
  // Stops the music and starts the restaurant's own, else a shared track of a random kind.
  void StartMusic();
  void PauseMusic(bool pause);
  void PlayIntro();
  // The shared track of the current music kind.
  std::shared_ptr<FW51::TSound> GetMusicTrack();
  void ShowFlashlightCover(bool show);
  // Both answer -1 and set their highlight to -1.
  int ClearDecorPick();
  int ClearDecorHighlight();
  void BeginDecorPreview() {}

  int GetTableUpgradeLevel() const { return tableUpgradeLevel; }
  int GetHighestDecorNumber() const { return highestDecorNumber; }
  int GetSlotCount() const { return static_cast<int>(slots.size()); }
  bool IsSlotShown(int slot) const;
  const std::shared_ptr<FW51::TTexture>& GetLayerArt(int slot) const;
  FW51::TVec2 GetLayerOffset(int slot) const;
  int GetPendingDecorState(int slot) const;
  int GetCommittedDecorState(int slot) const;
  int GetDecorHighlight(int index) const { return decorHighlights[index]; }
  const std::shared_ptr<FW51::TTexture>& GetBackground() const { return background; }
  const std::vector<std::unique_ptr<TScrollingBackground>>& GetScrollingBackgrounds() const {
    return scrolling;
  }
  TFlashlightCover* GetFlashlightCover() const { return cover.get(); }
  const TFloorCarpet* GetCarpet() const { return carpet.get(); }
  int GetMusicKind() const { return musicKind; }
  int GetTrackCount(int kind) const { return trackCounts[kind]; }
  const std::shared_ptr<FW51::TSound>& GetMusic() const { return music; }
  const std::shared_ptr<FW51::TSound>& GetIntro() const { return intro; }
  const FW51::TTextGraphic* GetBanner() const { return banner.get(); }
  const FW51::TAssetMap& GetTableArtMap() const { return tableArt; }
  const FW51::TAssetMap& GetMusicFiles() const { return musicFiles; }

 private:
  struct TSlot {
    std::shared_ptr<FW51::TTexture> art;
    bool shown = false;
    FW51::TVec2 offset;
    int pendingDecor = -1;
    int committedDecor = -1;
  };

  // Screen rectangles, inside the frame's clip, where the background covers what lies behind the
  // room (its scrolling pictures and the night's cover) and where it lets it show; unclipped
  // (one part, drawn whole) when the frame has no clip.
  struct TBackgroundParts {
    std::vector<FW51::TRect> opaque;
    std::vector<FW51::TRect> seeThrough;
    bool clipped = true;
  };

  void Setup();
  void ScanMusicFiles();
  // The background's parts when it is drawn centred there: its opaque cells and the others;
  // the whole clip see-through when it has no background, lies off whole pixels or leaves some
  // of the clip uncovered.
  TBackgroundParts PartsOfBackground(const FW51::TVec2& centre, const FW51::TRect& clip);
  // The scrolling pictures and the night's cover, under whatever clip is set.
  void DrawBehind();
  // The first frame of the upgrades file with that name, or null.
  const TiXmlElement* FindFrame(const FW51::str& name) const;
  // The slot takes the frame's picture and offset; nothing when there is no such frame.
  void TakeFrame(int slot, const FW51::str& name);
  void MakeBanner();
  void RegisterLuaFunctions(lua_State* state);

  int tableUpgradeLevel = 0;
  int highestDecorNumber = 0;
  std::shared_ptr<FW51::TTexture> background;
  // The background's opaque and see-through cells, read at its first frame.
  std::optional<FW51::TTextureCover> backgroundCover;
  std::vector<TSlot> slots;
  int decorHighlights[2] = {-1, -1};
  FW51::TXmlDocument upgrades;
  FW51::TXmlDocument backgroundStates;
  int musicKind = 0;
  int trackCounts[3] = {};
  FW51::TAssetMap musicFiles;
  std::shared_ptr<FW51::TSound> music;
  std::shared_ptr<FW51::TSound> intro;
  std::vector<std::unique_ptr<TScrollingBackground>> scrolling;
  std::unique_ptr<TFlashlightCover> cover;
  std::unique_ptr<TFloorCarpet> carpet;
  FW51::TAssetMap tableArt;
  std::unique_ptr<FW51::TTextGraphic> banner;
  FW51::str folder;
  // The Lua global is bound to this scene while it lives.
  FW51::TLuaBindingOwner luaOwner;
};
