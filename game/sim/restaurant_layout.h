#pragma once
// The current restaurant's setup file ("setup.xml" in its folder) and the readers of it: where
// each station stands and where a walker stands to use it, the restaurant's pictures, music and
// tuning. One document, made empty on first use and kept until the program ends; the restaurant
// scene loads each restaurant's file into it. Every reader gives its default (0, "", 1.0 for the
// walk speed, false, null, nothing appended) for anything missing. Main thread only.
#include <memory>
#include <vector>

#include "core/str.h"
#include "core/vec.h"
#include "core/xml_document.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

// Index of a station element of the setup file.
enum EStationType : int {
  eDessertStation = 0,
  eDishCart = 1,
  eDrinkStation = 2,
  eRoseStation = 3,
  eChef = 4,
  eRadio = 5,
  eStereo = 6,
  eEntertainer = 7,
  eEntertainerProp = 8,
  eSnackStation = 9,
  eSnackStation2 = 10,
  eTicketStation = 11,
  eFoodStation = 12,
  eDirtyDishesArt = 13,
  eClosedSign = 14,
  eQueue = 15,
  eHighChairStation = 16,
  eMopStation = 17,
  eMopBucket = 18,
  eNelo1 = 19,
  eNelo2 = 20,
  eSitOffset = 21,
  eFlagOffset = 22,
  eFoodFlag = 23,
  eStationTypeCount = 24,
};

// The cover picture over the flashlight; the caller owns the record.
struct TFlashlightCover {
  std::shared_ptr<FW51::TTexture> texture;
  FW51::TVec2 point;
  float width = 0;
  float height = 0;
};

// One scrolling background layer; the list it is appended to owns it. The scene moves the
// current point.
struct TScrollingBackground {
  std::shared_ptr<FW51::TTexture> texture;
  FW51::TVec2 current;
  FW51::TVec2 home;
  // Pixels a second.
  float speed = 0;
  // Pixels.
  float altitude = 0;
  // Waves per picture width.
  float frequency = 0;
  // Takes the vertical offset of the layer before.
  bool matchHeight = false;
};

// The carpet the waiting line stands on, a picture of its own so that a restaurant moves its line
// and the carpet under it together; the caller owns the record.
struct TFloorCarpet {
  std::shared_ptr<FW51::TTexture> texture;
  // The picture is drawn centred on it.
  FW51::TVec2 point;
};

class TRestaurantLayout {
 public:
  static constexpr const char* kSetupFile = "setup.xml";

  // The layout document, made empty on first use.
  static FW51::TXmlDocument* GetInstance();
  // Clears the document, then loads the file at the path into it (empty when unreadable).
  static void Load(FW51::TXmlDocument* document, const FW51::str& path);

  // The element name of the type; "" for 24 and above and for negative types.
  static FW51::str StationTypeName(int type);
  // "x", "y" of the type's first element; (0, 0) for what is missing.
  static FW51::TVec2 GetStationPos(FW51::TXmlDocument* document, int type);
  // The layout has an element of the type.
  static bool HasStation(FW51::TXmlDocument* document, int type);
  // The station's point plus its ("standx", "standy").
  static FW51::TVec2 GetStandPos(FW51::TXmlDocument* document, int type);
  static int GetStationPoints(FW51::TXmlDocument* document, int type);
  // The current restaurant folder followed by the element's "file"; "" without one.
  static FW51::str GetStationFile(FW51::TXmlDocument* document, int type);
  // The "file" of "flashlight", "closedsign", "intro" and "music", as written; "" without one.
  static FW51::str GetFlashlightFile(FW51::TXmlDocument* document);
  static FW51::str GetClosedSignFile(FW51::TXmlDocument* document);
  // "file" of "bar": the restaurant's own counter picture, relative to its folder; "" without one.
  static FW51::str GetBarFile(FW51::TXmlDocument* document);
  static FW51::str GetIntroFile(FW51::TXmlDocument* document);
  static FW51::str GetMusicFile(FW51::TXmlDocument* document);
  // A new record, null without "flashlightcover". Point and size scaled from wide art.
  static std::unique_ptr<TFlashlightCover> GetFlashlightCover(FW51::TXmlDocument* document);
  // Appends one record per "scrollingbackground", in document order; never empties the list.
  static void GetScrollingBackgrounds(FW51::TXmlDocument* document,
                                      std::vector<std::unique_ptr<TScrollingBackground>>& list);
  // Appends every "foodstation"'s point and stand point, in document order.
  static void GetFoodStations(FW51::TXmlDocument* document, std::vector<FW51::TVec2>& points,
                              std::vector<FW51::TVec2>& standPoints);
  // "xspacing", "yspacing" of "queue".
  static FW51::TVec2 GetQueueSpacing(FW51::TXmlDocument* document);
  // "top" of "queue": the highest y the waiting line reaches, however long it grows; false
  // (top untouched) without one.
  static bool GetQueueTop(FW51::TXmlDocument* document, float* top);
  // A new record from "carpet": its "file" under the restaurant folder and its "x", "y" as
  // written; null without one.
  static std::unique_ptr<TFloorCarpet> GetCarpet(FW51::TXmlDocument* document);
  // "x", "y" of "bench", where the waiting bench stands; false (point untouched) without one.
  static bool GetBenchPos(FW51::TXmlDocument* document, FW51::TVec2* point);
  // "x", "y" of "phone", where the phone stands, and its stand point ("standx", "standy" added);
  // false (both untouched) without one.
  static bool GetPhonePlace(FW51::TXmlDocument* document, FW51::TVec2* point, FW51::TVec2* stand);
  // Kind 0: the heroine's walk-speed factor ("careertuning" "nelospeed"), 1.0 when absent or
  // empty; any other kind 0.0.
  static float GetCareerTuning(FW51::TXmlDocument* document, int kind);
  // "generaltuning" "helper" is exactly "robot".
  static bool HasRobotHelper(FW51::TXmlDocument* document);
};
