#pragma once
// A place on the floor the heroine can be sent to: the player taps it (HitTest), a go-to
// command names it by its station id, the heroine walks to its stand point and calls Use on
// arrival. Station ids come from one counter that the game window's construction resets, so
// the stations of one floor get 0, 1, 2, ... in the order the floor builds them; the counter is
// 32 bits wide, so ids never wrap onto the fixed stations in a long endless game.
#include <cstdint>

#include "core/rect.h"
#include "core/vec.h"
#include "game/stations/sorted_object.h"

class ITutorial;
class TNelo;
class TScoreManager;

class IStation : public TSortedObject {
 public:
  using TStationId = std::uint32_t;

  // Takes the next id.
  IStation();
  virtual ~IStation();
  IStation(const IStation&) = delete;
  IStation& operator=(const IStation&) = delete;

  // Where a walker stands to use the station.
  virtual FW51::TPoint GetStandPoint() = 0;
  // Where a walker coming from the point stands to use it: of the places it may be used from,
  // the one the walk reaches first. The stand point by default.
  virtual FW51::TPoint GetStandPointFrom(const FW51::TVec2& from);
  // Where the heroine stands for a visit of the part (HitTest's), coming from the point: by
  // default where any walker would.
  virtual FW51::TPoint GetVisitPoint(const TNelo& heroine, int part, const FW51::TVec2& from);
  // Where the heroine's checkmark for a queued visit is drawn: by default the middle of the
  // bounds, or the stand point when the bounds are empty.
  virtual FW51::TPoint GetMarkerPoint();
  // Whether a tap of the player at the point uses this station. outPart, when given, gets the
  // part of the station tapped (0 for most), which comes back to Use.
  virtual bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial,
                       int* outPart) = 0;
  // The heroine arrived; true when something happened.
  virtual bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) = 0;
  // The heroine leaves this station, the last she used, for her next visit. Nothing by default.
  virtual void OnHeroineLeave(TNelo* heroine);

  TStationId GetStationId() const { return stationId; }
  // Tap-made visits queued for this station and not yet performed.
  int GetPendingVisits() const { return pendingVisits; }
  void AddPendingVisit() { ++pendingVisits; }
  void ResetPendingVisits() { pendingVisits = 0; }

  // The next station gets id 0. The game window's construction calls it.
  static void ResetIdCounter();

 protected:
  // The common hit test: outPart (when given) becomes 0; refused unless usable; else true when
  // the point lies in GetBounds, left and top edges inside, right and bottom edges outside.
  bool HitTestBounds(const FW51::TPoint& point, bool usable, int* outPart);

 private:
  int pendingVisits = 0;
  TStationId stationId;
};
