#include "game/stations/drink_server.h"

#include "game/stations/floor_art.h"

namespace {

constexpr const char* kCupProp = "%sprops/cup_prop";

}  // namespace

// He shares the bus boy's art, with a tray of cups for the dishes.
TDrinkServer::TDrinkServer(const TiXmlDocument* globals)
    : THelperBody(globals, TBusBoy::kFolder, kPoofArt, RestaurantArt(kCupProp, "")) {}

TDrinkServer::~TDrinkServer() = default;

void TDrinkServer::Reset() {
  THelperBody::Reset();
  waiting = false;
}
