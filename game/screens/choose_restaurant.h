#pragma once
// The restaurant map (window type "ChooseRestaurant") and the window that draws nothing of its
// own on it ("ChooseRestaurantGoddess"). So far plain windows: the map's behaviour comes with
// the screen's own work.
#include "game/screens/screen_identity.h"

class TChooseRestaurant : public TScreenIdentity<TChooseRestaurant> {
 public:
  static constexpr const char* kClassName = "TChooseRestaurant";
  static constexpr const char* kTypeName = "ChooseRestaurant";
};

class TChooseRestaurantGoddess : public TScreenIdentity<TChooseRestaurantGoddess> {
 public:
  static constexpr const char* kClassName = "TChooseRestaurantGoddess";
  static constexpr const char* kTypeName = "ChooseRestaurantGoddess";
};
