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

// One flight of music notes from the entertainer's note source to one eating station: six notes
// that follow each other 50 px apart, growing as they near the station and fading in their
// last 50 px; the party there gains a heart when the last note lands.
struct TMusicNoteFlight {
  static constexpr int kNotes = 6;
  struct TNote {
    FW51::TVec2 position;
    // The position with the sideways wobble.
    FW51::TVec2 drawn;
    float scale = 0.6f;
    float alpha = 1.0f;
    bool flying = false;
  };

  TEatingStation* target = nullptr;
  std::array<TNote, kNotes> notes;
  // From the note source to the target's number point.
  FW51::TVec2 direction;
  float distance = 0;
};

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
  // The prop point of a layout without "entertainerprop".
  static constexpr FW51::TVec2 kNoPropPoint{-1, -1};
  // Seconds between flights without "entertainerTime".
  static constexpr float kDefaultInterval = 5.0f;
  // Notes fly at 250 px a second, 50 px apart, wobbling 20 px sideways.
  static constexpr float kNoteSpeed = 250.0f;
  static constexpr float kNoteSpacing = 50.0f;
  static constexpr float kWobble = 20.0f;
  static constexpr float kWobbleLength = 40.0f;
  static constexpr float kNoteStartScale = 0.6f;

  // The globals document (may be null) gives "entertainerTime" (s). A prop point with a negative
  // coordinate means the layout has no prop: the notes start at the entertainer and neither a
  // prop nor a second performer is drawn.
  TEntertainer(const TiXmlDocument* globals, const FW51::TVec2& entertainerPoint,
               const FW51::TVec2& propPoint);
  ~TEntertainer() override;

  // Every level start: off duty, no notes in the air, the poof stopped.
  void Reset();
  // The floor's eating stations, the targets of the notes.
  void SetStations(const std::vector<TEatingStation*>& list) { stations = list; }
  // Once per step: its sprites move on.
  void Tick();
  // On duty for the seconds: arrives with a poof; the first flight of notes leaves one
  // interval later.
  void Start(float seconds);
  // One step while on duty: the notes fly, a flight that has landed cheers its party, a new
  // flight leaves every interval; when the time is up it leaves with a poof.
  void Update(float seconds);
  // A flight of notes to every station of the list.
  void SpawnNotes(const std::vector<TEatingStation*>& targets);
  // The restaurant has a performer: the phone offers the entertainer only then.
  bool HasArt() const;

  int GetSortKey() override { return static_cast<int>(firstPoint.y); }
  // On duty the prop, the performers and the flying notes; the poof while it plays.
  void Draw() override;
  // The stereo art centred on the first performer's point.
  FW51::TRect GetBounds() override;
  // The layout's stand point of "entertainer".
  FW51::TPoint GetStandPoint() override;
  FW51::TPoint GetMarkerPoint() override { return GetStandPoint(); }
  // Never tapped.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  bool IsActive() const { return active; }
  bool HasProp() const { return propPoint.x >= 0 && propPoint.y >= 0; }
  float GetTimeLeft() const { return timeLeft; }
  float GetNextFlight() const { return nextFlight; }
  const FW51::TVec2& GetFirstPoint() const { return firstPoint; }
  const FW51::TVec2& GetSecondPoint() const { return secondPoint; }
  const FW51::TVec2& GetNoteSource() const { return noteSource; }
  const FW51::TVec2& GetPoofPoint() const { return poofPoint; }
  const std::vector<TMusicNoteFlight>& GetFlights() const { return flights; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPoof() const { return poof; }
  float GetInterval() const { return interval; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPerformer() const { return performer; }
  const std::vector<TEatingStation*>& GetStations() const { return stations; }

 private:
  bool IsListed(const TEatingStation* station) const;
  // Moves the flight's notes; true when none moved (the flight has landed).
  bool FlyNotes(TMusicNoteFlight& flight, float seconds) const;
  FW51::TVec2 Middle() const;

  std::vector<TMusicNoteFlight> flights;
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
