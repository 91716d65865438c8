#pragma once
// The drink server, a helper the phone hires: while he is on duty the drink station is always
// ready; he takes trays there and brings them to the seated party with the fewest hearts that is
// not drinking. The floor owns him. Main thread only.
#include "game/stations/bus_boy.h"

class TDrinkStation;

class TDrinkServer final : public THelperBody {
 public:
  static constexpr const char* kPoofArt = "ui/personpoof";

  explicit TDrinkServer(const TiXmlDocument* globals);
  ~TDrinkServer();

  // Also stops waiting at the drink station.
  void Reset() override;
  // One step: he fetches a tray at the drink station and carries it to the party with the fewest
  // hearts among those seated and not drinking; with every such party at full hearts he waits.
  void Update(float seconds, const std::vector<TEatingStation*>& stations);

  // The floor's drink station; without one he never acts.
  void SetDrinkStation(TDrinkStation* station) { drinkStation = station; }
  TDrinkStation* GetDrinkStation() const { return drinkStation; }
  bool IsWaiting() const { return waiting; }
  bool IsHeading() const { return returning; }

 private:
  // The station of the party with the fewest hearts that has no drinks; none when that party
  // already has every heart.
  TEatingStation* ChooseTable(const std::vector<TEatingStation*>& stations) const;

  bool waiting = false;
  TDrinkStation* drinkStation = nullptr;
};
