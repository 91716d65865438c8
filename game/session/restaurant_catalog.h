#pragma once
// What the session's progress rules need of the restaurant catalogue, which the restaurant
// simulation keeps (game/sim/restaurant_list.h): the restaurants' names in catalogue order and
// each one's lock. The catalogue object makes itself the current one when it is constructed;
// without one the catalogue reads as empty.
#include "core/str.h"

class IRestaurantCatalog {
 public:
  // The catalogue made last and still alive; null when there is none.
  static IRestaurantCatalog* GetCurrent();

  virtual ~IRestaurantCatalog();
  IRestaurantCatalog(const IRestaurantCatalog&) = delete;
  IRestaurantCatalog& operator=(const IRestaurantCatalog&) = delete;

  virtual int GetCount() const = 0;
  // The name at the 0-based catalogue position; "" outside the catalogue.
  virtual FW51::str GetNameAt(int index) const = 0;
  // The first name; "" for an empty catalogue.
  virtual FW51::str GetFirstName() const = 0;
  // The 1-based position of the first record of that name; the count + 1 when there is none.
  virtual int GetNumber(const FW51::str& name) const = 0;
  // False when no record has the name. Else whether its lock element has "default" 1 (locked
  // until the prerequisite restaurant is finished) and that prerequisite ("restaurant").
  virtual bool GetLock(const FW51::str& name, bool& lockedByDefault,
                       FW51::str& prerequisite) const = 0;

 protected:
  IRestaurantCatalog();
};
