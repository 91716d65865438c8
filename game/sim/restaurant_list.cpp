/*
 * Builds the restaurant catalogue from the file map and answers questions by name or place. The
 * first GetInstance constructs the list, whose constructor calls Reload: it walks the folder,
 * filters the keys, parses each file into a record and sorts by id. The lookups then search the
 * sorted records from the front, so a restaurant's number is its place in that order plus one, not
 * its id. Record pointers handed out stay valid until the next Reload, Clear or DestroyInstance.
 */
#include "game/sim/restaurant_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/xml_document.h"
#include "game/session/xml_util.h"
#include "game/sim/xml_points.h"

using FW51::str;

namespace {

constexpr std::string_view kExtension = ".xml";
constexpr const char kRootElement[] = "restaurant";
constexpr const char kIdElement[] = "id";
constexpr const char kLockElement[] = "lock";
constexpr const char kLockDefaultAttribute[] = "default";
constexpr const char kLockRestaurantAttribute[] = "restaurant";
constexpr const char kLocationElement[] = "location";
constexpr const char kSizeElement[] = "restaurantsize";
constexpr const char kMapButtonElement[] = "mapbutton";

// The map points scaled from wide art, by element.
constexpr struct {
  const char* element;
  FW51::TVec2 TRestaurantInfo::*point;
} kMapPoints[] = {
    {"mapblocker", &TRestaurantInfo::mapBlocker},
    {"maptrail", &TRestaurantInfo::mapTrail},
    {"sparkles", &TRestaurantInfo::sparkles},
    {"construction", &TRestaurantInfo::construction},
};

TRestaurantList* gInstance = nullptr;

// The record of one file: whatever the file gives, and its name in any case.
std::unique_ptr<TRestaurantInfo> ReadRecord(const str& path, const str& name) {
  auto record = std::make_unique<TRestaurantInfo>();
  record->name = name;
  FW51::TXmlDocument document;
  // An unreadable file keeps its name and the default id 0, so it sorts before records with
  // positive ids.
  if (!document.LoadFileByName(path)) return record;
  const TiXmlElement* root = document.FirstChildElement(kRootElement);
  if (!root) return record;
  // Without the element the point stays (0, 0).
  record->location = ReadXmlPoint(root->FirstChildElement(kLocationElement));
  record->size = ReadXmlPoint(root->FirstChildElement(kSizeElement), "width", "height");
  for (const auto& map : kMapPoints) {
    if (const TiXmlElement* element = root->FirstChildElement(map.element)) {
      (*record).*map.point = ReadWideArtPoint(element);
    }
  }
  if (const TiXmlElement* id = root->FirstChildElement(kIdElement)) {
    record->id = TXmlUtil::GetIntText(id);
  }
  if (const TiXmlElement* lock = root->FirstChildElement(kLockElement)) {
    // Other numbers, such as 2, leave the restaurant unlocked, but its prerequisite is still
    // stored.
    record->lockedByDefault = TXmlUtil::GetIntAttribute(lock, kLockDefaultAttribute) == 1;
    record->prerequisite = TXmlUtil::GetStringAttribute(lock, kLockRestaurantAttribute);
  }
  for (const TiXmlElement* button = root->FirstChildElement(kMapButtonElement); button;
       button = button->NextSiblingElement(kMapButtonElement)) {
    record->mapButtons.push_back(ReadWideArtPoint(button));
  }
  return record;
}

}  // namespace

TRestaurantList* TRestaurantList::GetInstance() {
  if (!gInstance) gInstance = new TRestaurantList();
  return gInstance;
}

const IRestaurantCatalog* TRestaurantList::GetCatalog() {
  if (const IRestaurantCatalog* current = IRestaurantCatalog::GetCurrent()) return current;
  return GetInstance();
}

void TRestaurantList::DestroyInstance() {
  TRestaurantList* list = gInstance;
  // Cleared before the delete, so code that runs during the destruction cannot reach the dying
  // list through gInstance. The destructor's own check covers a list deleted in some other way.
  gInstance = nullptr;
  delete list;
}

TRestaurantList::TRestaurantList() { Reload(); }

TRestaurantList::~TRestaurantList() {
  if (gInstance == this) gInstance = nullptr;
}

void TRestaurantList::Clear() { records.clear(); }

void TRestaurantList::Reload() {
  Clear();
  const std::string folder = std::string(kFolder) + "/";
  str key;
  while (FW51::FindNextFile(kFolder, key, 0)) {
    // Only "restaurants/<name>.xml": a left-over "X.xml.bak" would shift every number.
    const std::string_view path(key.c_str());
    // The length test refuses a bare ".xml" and keeps the subtraction below it from wrapping
    // around. "restaurants/a.xml" has 17 characters, one more than the 12 of the folder and the 4
    // of the extension. A key like "restaurants/b/setup.xml" would pass, so the walk itself has to
    // leave subfolders out.
    if (path.substr(0, folder.size()) != folder || path.size() <= folder.size() + 4 ||
        path.substr(path.size() - kExtension.size()) != kExtension) {
      continue;
    }
    const std::string name(path.substr(folder.size(), path.size() - folder.size() - 4));
    records.push_back(ReadRecord(key, str(name.c_str())));
  }
  // Stable, so that records with equal ids, such as several without one, keep the order of the
  // walk.
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a->id < b->id; });
}

// The iterator is a plain index: at the end it stays put and the call keeps returning false. A
// null out just steps over the record.
bool TRestaurantList::GetNext(TIterator* iterator, const TRestaurantInfo** out) const {
  if (!iterator || *iterator >= records.size()) return false;
  if (out) *out = records[*iterator].get();
  ++*iterator;
  return true;
}

const TRestaurantInfo* TRestaurantList::Find(const str& name) const {
  for (const auto& record : records) {
    if (record->name == name) return record.get();
  }
  return nullptr;
}

str TRestaurantList::GetNameAt(int index) const {
  if (index < 0 || index >= GetCount()) return str();
  return records[static_cast<size_t>(index)]->name;
}

str TRestaurantList::GetFirstName() const { return GetNameAt(0); }

// Numbers start at 1. An unknown name gets the number after the last, 4 in a list of three, which
// callers can recognise as greater than GetCount.
int TRestaurantList::GetNumber(const str& name) const {
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i]->name == name) return static_cast<int>(i) + 1;
  }
  return GetCount() + 1;
}

str TRestaurantList::GetNextName(const str& name, bool wrap) const {
  const int number = GetNumber(name);
  if (number > GetCount()) return str();
  // The one-based number of a record is the zero-based index of the one after it: number 2 of 3
  // leads to index 2, the third.
  if (number < GetCount()) return GetNameAt(number);
  return wrap ? GetFirstName() : str();
}

// For an unknown name both outputs keep the values the caller gave them.
bool TRestaurantList::GetLock(const str& name, bool& lockedByDefault, str& prerequisite) const {
  const TRestaurantInfo* record = Find(name);
  if (!record) return false;
  lockedByDefault = record->lockedByDefault;
  prerequisite = record->prerequisite;
  return true;
}
