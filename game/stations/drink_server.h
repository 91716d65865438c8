#pragma once
// The drink server, a helper the phone hires: while he is on duty the drink station is always
// ready; he takes trays there and brings them to the seated party with the fewest hearts that has
// had no drinks. The floor owns him. Main thread only.
#include "game/stations/bus_boy.h"

class TDrinkStation;

class TDrinkServer final : public THelperBody {
 public:
  static constexpr const char* kPoofArt = "ui/personpoof";

  explicit TDrinkServer(const TiXmlDocument* globals);
  ~TDrinkServer();

  // Also stops waiting at the drink station.
  void Reset() override;

  // The floor's drink station; without one he never acts.
  void SetDrinkStation(TDrinkStation* station) { drinkStation = station; }
  TDrinkStation* GetDrinkStation() const { return drinkStation; }
  bool IsWaiting() const { return waiting; }
  // here once: his duty and his trays.

 private:
  bool waiting = false;
  TDrinkStation* drinkStation = nullptr;
};
