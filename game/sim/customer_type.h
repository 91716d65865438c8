#pragma once
// The customer types of config/customer.xml (art, patience per party state, tips, noise,
// spills and special requests) and the customer colour table of customers/colors.xml, shared
// by customers and chairs. Main thread only.
#include <array>
#include <cstdint>

#include "core/color.h"
#include "core/str.h"
#include "core/xml_document.h"

// Colour indices of customers and chairs.
enum ECustomerColor : std::int32_t {
  eColorRed = 0,
  eColorBlue = 1,
  eColorGreen = 2,
  eColorYellow = 3,
  eColorPurple = 4,
  eColorGrey = 5,   // a customer matching no chair; an uncoloured chair
  eColorBlack = 6,  // a customer matching no chair; a grey chair
  eColorCount = 7,
};

// One timing entry: timed-patience entries count a mad time after which a heart is lost (and
// leaving before the happy time earns hearts); the others last their duration. Milliseconds.
struct TCustomerTiming {
  bool timedPatience = false;
  float happy = 0;
  float mad = 0;
  float duration = 0;
};

struct TCustomerType {
  // The longest graphic name kept.
  static constexpr int kMaxGraphicName = 127;
  // Member k of a party (from 0) uses override k + 1: a party has at most this many members.
  static constexpr int kGraphicOverrides = 6;
  // Entries 0-10 by party state, then the snack request and the special request (the photo).
  static constexpr int kTimingEntries = 13;
  static constexpr int kSnackRequestEntry = 11;
  static constexpr int kSpecialRequestEntry = 12;
  static constexpr float kDefaultMinimumStateTime = 1000.0f;
  static constexpr std::int32_t kDefaultLeavePenalty = 500;

  // Entries 0, 2, 3, 5, 7, 11 and 12 count patience; the file cannot change that.
  static bool IsTimedPatienceEntry(int entry);

  FW51::str graphicType;
  std::array<FW51::str, kGraphicOverrides> graphicOverride;
  float timeMood = 0;
  float colorMood = 0;
  float baseTip = 0;
  float moodTip = 0;
  float minimumStateTime = 0;  // ms
  float spillChance = 0;
  float spillTimer = 0;  // s
  std::int32_t dessertMood = 0;
  std::int32_t loveEffect = 0;
  float specialChance = 0;
  float noiseRate = 0;  // s
  float noiseRangeX = 0;
  float noiseRangeY = 0;
  std::int32_t noiseMood = 0;
  std::int32_t noiseEffect = 0;
  std::int32_t leavePenalty = 0;
  std::array<TCustomerTiming, kTimingEntries> timing;

  // Whether one of the six graphics contains the text, or equals it.
  bool AnyGraphicContains(const char* text) const;
  bool AnyGraphicIs(const char* text) const;
};

// The loaded config/customer.xml, kept for the table's life.
class TCustomerTypeTable {
 public:
  static constexpr const char* kFile = "config/customer.xml";

  // Loads kFile; a missing or broken file leaves the document empty.
  TCustomerTypeTable();
  // Loads the file at the path instead.
  explicit TCustomerTypeTable(const FW51::str& path);

  // The first type element whose "id" is the id (exact), or null.
  const TiXmlElement* FindType(const FW51::str& id) const;

 private:
  FW51::TXmlDocument document;
};

// The record of the type id: its defaults overwritten by its elements in document order. A
// missing table, file or type gives the all-zero record, without defaults.
void LoadCustomerType(TCustomerType& out, const TCustomerTypeTable* table, const FW51::str& id);
// The defaults, then every known element of the type element in order.
void ParseCustomerType(TCustomerType& out, const TiXmlElement* type);
// How many of graphicOverride1..6 of the type have text; 0 for a missing type.
int CountGraphicOverrides(const TCustomerTypeTable* table, const FW51::str& id);

// Reads customers/colors.xml into the colour table; a missing element keeps its entry.
void LoadCustomerColors();
// The colour of the index with alpha 1; black outside 0-6.
FW51::TColor GetCustomerColor(int index);
// Every entry black again, as before the first load (tests).
void ResetCustomerColors();
