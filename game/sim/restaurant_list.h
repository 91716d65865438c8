#pragma once
// The restaurant catalogue: one record for every restaurant file "restaurants/<name>.xml" of
// the file map, in the order of their "id". Read on first use and kept until the game ends.
// It is the session's catalogue while it lives. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/str.h"
#include "core/vec.h"
#include "game/session/restaurant_catalog.h"

struct TRestaurantInfo {
  // The file's name without ".xml"; its folder is "restaurants/<name>/".
  FW51::str name;
  // The sort key ("id" element); 0 without one.
  int id = 0;
  // The "lock" element's "default" is exactly 1: locked until the prerequisite restaurant has
  // all its levels beaten.
  bool lockedByDefault = false;
  // The "lock" element's "restaurant".
  FW51::str prerequisite;
  // Map position and map picture size, as written.
  FW51::TVec2 location;
  FW51::TVec2 size;
  // Map points, each coordinate times kWideArtScale.
  FW51::TVec2 mapBlocker;
  FW51::TVec2 mapTrail;
  FW51::TVec2 sparkles;
  FW51::TVec2 construction;
  // One per "mapbutton" element, in document order, scaled like the map points.
  std::vector<FW51::TVec2> mapButtons;
};

class TRestaurantList : public IRestaurantCatalog {
 public:
  static constexpr const char* kFolder = "restaurants";
  using TIterator = size_t;

  // The catalogue, loaded on the first call.
  static TRestaurantList* GetInstance();
  // The current catalogue (a test's, or this one); the list is loaded when there is none.
  static const IRestaurantCatalog* GetCatalog();
  // Deletes the catalogue; the next GetInstance loads it again.
  static void DestroyInstance();

  ~TRestaurantList() override;

  // Empties the catalogue and reads every restaurant file again. A file that cannot be read
  // still gives a record of its name.
  void Reload();
  void Clear();

  // Walks the records: start at Begin, call GetNext until false (out is then not written).
  TIterator Begin() const { return 0; }
  bool GetNext(TIterator* iterator, const TRestaurantInfo** out) const;
  // The first record of that name (case-sensitive); null when none.
  const TRestaurantInfo* Find(const FW51::str& name) const;

  int GetCount() const override { return static_cast<int>(records.size()); }
  FW51::str GetNameAt(int index) const override;
  FW51::str GetFirstName() const override;
  int GetNumber(const FW51::str& name) const override;
  // The name after the first record of that name; after the last one the first name when wrap
  // is set, else "". "" when no record has the name.
  FW51::str GetNextName(const FW51::str& name, bool wrap) const;
  bool GetLock(const FW51::str& name, bool& lockedByDefault,
               FW51::str& prerequisite) const override;

 private:
  TRestaurantList();

  std::vector<std::unique_ptr<TRestaurantInfo>> records;
};
