/*
 * Answers questions about a restaurant's setup by looking elements up in one XML document, then
 * turning their attributes into points, file names, numbers and new records. Every lookup starts
 * at the "restaurant" root and sees only its direct children; a null document, root or element is
 * passed along until a reader turns it into its default. Station types are indexes into a name
 * table, so a query by type becomes a query by element name. Results are read afresh on each call,
 * so they follow whatever Load last put into the document.
 */
#include "game/sim/restaurant_layout.h"

#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "game/sim/xml_points.h"
#include "render/texture.h"

using FW51::str;
using FW51::TVec2;
using FW51::TXmlDocument;

namespace {

constexpr const char kRootElement[] = "restaurant";
constexpr const char kFileAttribute[] = "file";
constexpr const char kFlashlightCoverElement[] = "flashlightcover";
constexpr const char kScrollingBackgroundElement[] = "scrollingbackground";
constexpr const char kCareerTuningElement[] = "careertuning";
constexpr const char kNeloSpeedAttribute[] = "nelospeed";
constexpr const char kGeneralTuningElement[] = "generaltuning";
constexpr const char kHelperAttribute[] = "helper";
constexpr const char kRobotHelper[] = "robot";
constexpr const char kBenchElement[] = "bench";
constexpr const char kPhoneElement[] = "phone";
constexpr const char kCarpetElement[] = "carpet";
constexpr const char kQueueTopAttribute[] = "top";
constexpr float kDefaultNeloSpeed = 1.0f;

// Entry n is the element name for the EStationType of value n, so the order must follow the enum:
// eFoodStation is 12 and picks "foodstation". A name left out still compiles, but it shifts the
// later types and leaves a null pointer in the last entry.
constexpr const char* kStationTypeNames[eStationTypeCount] = {
    "dessertstation", "dishcart",      "drinkstation", "rosestation",     "chef",
    "radio",          "stereo",        "entertainer",  "entertainerprop", "snackstation",
    "snackstation2",  "ticketstation", "foodstation",  "dirtydishes",     "closedsign",
    "queue",          "highchair",     "mop",          "mopbucket",       "nelo1",
    "nelo2",          "sitoffset",     "flagoffset",   "foodflag",
};

// GetInstance creates it and nothing here deletes it, so the document pointer stays good across
// loads. Pointers to elements inside it do not, because Load clears the document.
TXmlDocument* gDocument = nullptr;

const TiXmlElement* Root(const TXmlDocument* document) {
  return document ? document->FirstChildElement(kRootElement) : nullptr;
}

const TiXmlElement* Child(const TXmlDocument* document, const char* name) {
  const TiXmlElement* root = Root(document);
  // An out-of-range station type arrives here as an empty name, which must find no element.
  return root && name && *name ? root->FirstChildElement(name) : nullptr;
}

const TiXmlElement* Station(const TXmlDocument* document, int type) {
  return Child(document, TRestaurantLayout::StationTypeName(type).c_str());
}

str FileOf(const TXmlDocument* document, const char* element) {
  return TXmlUtil::GetStringAttribute(Child(document, element), kFileAttribute);
}

// "restaurants/<current>/"; "" without a session.
str RestaurantFolder() {
  // The folder ends with its slash, so callers append a file name directly.
  const TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetCurrentRestaurantFolder() : str();
}

}  // namespace

TXmlDocument* TRestaurantLayout::GetInstance() {
  if (!gDocument) gDocument = new TXmlDocument();
  return gDocument;
}

void TRestaurantLayout::Load(TXmlDocument* document, const str& path) {
  if (!document) return;
  document->Clear();
  // A failed load may leave part of a file behind; clearing again makes the readers give their
  // defaults instead of a mixture.
  if (!document->LoadFileByName(path)) document->Clear();
}

str TRestaurantLayout::StationTypeName(int type) {
  // The cast lets one comparison reject both ends: -1 becomes a huge unsigned number, which is not
  // below 24.
  const unsigned index = static_cast<unsigned>(type);
  return index < eStationTypeCount ? str(kStationTypeNames[index]) : str();
}

TVec2 TRestaurantLayout::GetStationPos(TXmlDocument* document, int type) {
  return ReadXmlPoint(Station(document, type));
}

bool TRestaurantLayout::HasStation(TXmlDocument* document, int type) {
  return Station(document, type) != nullptr;
}

TVec2 TRestaurantLayout::GetStandPos(TXmlDocument* document, int type) {
  const TiXmlElement* station = Station(document, type);
  // The stand attributes are an offset, not a position: a station at (300, 400) with a stand of
  // (-20, 30) gives (280, 430). Without them the walker stands on the station's own point.
  return ReadXmlPoint(station) + ReadXmlPoint(station, "standx", "standy");
}

int TRestaurantLayout::GetStationPoints(TXmlDocument* document, int type) {
  return TXmlUtil::GetIntAttribute(Station(document, type), "points");
}

str TRestaurantLayout::GetStationFile(TXmlDocument* document, int type) {
  const str file = TXmlUtil::GetStringAttribute(Station(document, type), kFileAttribute);
  // Without this check a station that names no file would yield the bare folder, which callers
  // could not tell from a real path.
  return file.IsEmpty() ? str() : RestaurantFolder() + file;
}

str TRestaurantLayout::GetFlashlightFile(TXmlDocument* document) {
  return FileOf(document, "flashlight");
}

// Reads the same element as the eClosedSign station type, but GetStationFile puts the folder in
// front and this does not.
str TRestaurantLayout::GetClosedSignFile(TXmlDocument* document) {
  return FileOf(document, "closedsign");
}

str TRestaurantLayout::GetBarFile(TXmlDocument* document) { return FileOf(document, "bar"); }

str TRestaurantLayout::GetIntroFile(TXmlDocument* document) { return FileOf(document, "intro"); }

str TRestaurantLayout::GetMusicFile(TXmlDocument* document) { return FileOf(document, "music"); }

std::unique_ptr<TFlashlightCover> TRestaurantLayout::GetFlashlightCover(TXmlDocument* document) {
  const TiXmlElement* element = Child(document, kFlashlightCoverElement);
  if (!element) return nullptr;
  auto cover = std::make_unique<TFlashlightCover>();
  cover->texture = FW51::TTexture::Get(RestaurantFolder() +
                                       TXmlUtil::GetStringAttribute(element, kFileAttribute));
  cover->point = ReadWideArtPoint(element);
  // Width and height are read as a point so that they get the same scaling as the position.
  const TVec2 size = ReadWideArtPoint(element, "w", "h");
  cover->width = size.x;
  cover->height = size.y;
  return cover;
}

void TRestaurantLayout::GetScrollingBackgrounds(
    TXmlDocument* document, std::vector<std::unique_ptr<TScrollingBackground>>& list) {
  const TiXmlElement* root = Root(document);
  if (!root) return;
  for (const TiXmlElement* element = root->FirstChildElement(kScrollingBackgroundElement); element;
       element = element->NextSiblingElement(kScrollingBackgroundElement)) {
    auto layer = std::make_unique<TScrollingBackground>();
    layer->texture = FW51::TTexture::Get(RestaurantFolder() +
                                         TXmlUtil::GetStringAttribute(element, kFileAttribute));
    layer->home = ReadWideArtPoint(element);
    // A layer starts at its home point; only the current point is meant to move afterwards.
    layer->current = layer->home;
    layer->speed = TXmlUtil::GetFloatAttribute(element, "speed");
    layer->altitude = TXmlUtil::GetFloatAttribute(element, "altitude");
    layer->frequency = TXmlUtil::GetFloatAttribute(element, "frequency");
    // Only the value 1 turns this on; 0, 2 or a missing attribute leave it off.
    layer->matchHeight = TXmlUtil::GetIntAttribute(element, "matchheight") == 1;
    // Document order matters, since a layer with matchHeight depends on the one before it.
    list.push_back(std::move(layer));
  }
}

// Both lists grow together, so an index means the same station in each as long as they had equal
// lengths on entry. Neither is emptied first, so filling them again without clearing doubles the
// stations.
void TRestaurantLayout::GetFoodStations(TXmlDocument* document, std::vector<TVec2>& points,
                                        std::vector<TVec2>& standPoints) {
  const TiXmlElement* root = Root(document);
  if (!root) return;
  const str name = StationTypeName(eFoodStation);
  for (const TiXmlElement* element = root->FirstChildElement(name.c_str()); element;
       element = element->NextSiblingElement(name.c_str())) {
    const TVec2 point = ReadXmlPoint(element);
    points.push_back(point);
    standPoints.push_back(point + ReadXmlPoint(element, "standx", "standy"));
  }
}

TVec2 TRestaurantLayout::GetQueueSpacing(TXmlDocument* document) {
  return ReadXmlPoint(Station(document, eQueue), "xspacing", "yspacing");
}

bool TRestaurantLayout::GetQueueTop(TXmlDocument* document, float* top) {
  const TiXmlElement* queue = Station(document, eQueue);
  // Tests that the attribute exists rather than its value, so a top of 0 still counts as given.
  if (!queue || !top || !queue->Attribute(kQueueTopAttribute)) return false;
  *top = TXmlUtil::GetFloatAttribute(queue, kQueueTopAttribute);
  return true;
}

std::unique_ptr<TFloorCarpet> TRestaurantLayout::GetCarpet(TXmlDocument* document) {
  const TiXmlElement* element = Child(document, kCarpetElement);
  if (!element) return nullptr;
  auto carpet = std::make_unique<TFloorCarpet>();
  carpet->texture = FW51::TTexture::Get(RestaurantFolder() +
                                        TXmlUtil::GetStringAttribute(element, kFileAttribute));
  carpet->point = ReadXmlPoint(element);
  return carpet;
}

bool TRestaurantLayout::GetBenchPos(TXmlDocument* document, TVec2* point) {
  const TiXmlElement* bench = Child(document, kBenchElement);
  if (!bench || !point) return false;
  *point = ReadXmlPoint(bench);
  return true;
}

// The stand point is computed from the point just written, so the two outputs must be different
// variables.
bool TRestaurantLayout::GetPhonePlace(TXmlDocument* document, TVec2* point, TVec2* stand) {
  const TiXmlElement* phone = Child(document, kPhoneElement);
  if (!phone || !point || !stand) return false;
  *point = ReadXmlPoint(phone);
  *stand = *point + ReadXmlPoint(phone, "standx", "standy");
  return true;
}

float TRestaurantLayout::GetCareerTuning(TXmlDocument* document, int kind) {
  if (kind != 0) return 0.0f;
  // Read as text first to tell a missing speed from a written one: no attribute gives 1.0, while
  // "0" gives 0.0.
  const str speed =
      TXmlUtil::GetStringAttribute(Child(document, kCareerTuningElement), kNeloSpeedAttribute);
  return speed.IsEmpty() ? kDefaultNeloSpeed : speed.ToFloat();
}

bool TRestaurantLayout::HasRobotHelper(TXmlDocument* document) {
  return TXmlUtil::GetStringAttribute(Child(document, kGeneralTuningElement), kHelperAttribute) ==
         str(kRobotHelper);
}
