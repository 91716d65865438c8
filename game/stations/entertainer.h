#pragma once
// The entertainer, a performer the phone hires: while on duty it performs at its spot and sends
// flights of music notes to every table, each cheering the party there by one heart. It is a
// station the heroine cannot tap. The floor builds it at the layout's "entertainer" and
// "entertainerprop" points. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "core/vec.h"
#include "game/stations/station.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TiXmlDocument;
class TEatingStation;

class TEntertainer : public IStation {
 public:
  // Under the restaurant folder.
  static constexpr const char* kPerformerArt = "people/entertainer";
  static constexpr const char* kSecondPerformerArt = "people/entertainer2";
  static constexpr const char* kStereoArt = "furniture/stereo";
  static constexpr const char* kNoteArt = "ui/notes/music_boost_%c";
  static constexpr const char* kPoofArt = "ui/personpoof";
  static constexpr int kNoteKinds = 6;
  static constexpr FW51::TVec2 kDefaultPoint{700, 500};
  // Seconds between flights without "entertainerTime".
  static constexpr float kDefaultInterval = 5.0f;

  // The globals document (may be null) gives "entertainerTime" (s).
  TEntertainer(const TiXmlDocument* globals, const FW51::TVec2& entertainerPoint,
               const FW51::TVec2& propPoint);
  ~TEntertainer() override;

  // Every level start: off duty, no notes in the air, the poof stopped.
  void Reset();
  // The floor's eating stations, the targets of the notes.
  void SetStations(const std::vector<TEatingStation*>& list) { stations = list; }
  // Once per step: its sprites move on.
  void Tick();
  // here once: going on duty, the note flights and their hearts.

  int GetSortKey() override { return static_cast<int>(firstPoint.y); }
  // here once: the performers, the prop, the notes and the poof.
  void Draw() override {}
  // The stereo art centred on the first performer's point.
  FW51::TRect GetBounds() override;
  // The layout's stand point of "entertainer".
  FW51::TPoint GetStandPoint() override;
  FW51::TPoint GetMarkerPoint() override { return GetStandPoint(); }
  // Never tapped.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  bool IsActive() const { return active; }
  float GetInterval() const { return interval; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPerformer() const { return performer; }
  const std::vector<TEatingStation*>& GetStations() const { return stations; }

 private:
  std::vector<TEatingStation*> stations;
  std::shared_ptr<FW51::TAnimatedSprite> performer;
  std::shared_ptr<FW51::TAnimatedSprite> secondPerformer;
  std::shared_ptr<FW51::TTexture> stereo;
  std::shared_ptr<FW51::TTexture> prop;
  std::array<std::shared_ptr<FW51::TTexture>, kNoteKinds> notes;
  std::shared_ptr<FW51::TAnimatedSprite> poof;
  FW51::TVec2 entertainerPoint;
  FW51::TVec2 propPoint;
  FW51::TVec2 firstPoint = kDefaultPoint;
  FW51::TVec2 secondPoint = kDefaultPoint;
  FW51::TVec2 noteSource = kDefaultPoint;
  bool active = false;
  float interval = kDefaultInterval;
  float nextFlight = 0;
  float timeLeft = 0;
  FW51::TVec2 poofPoint;
};
