#pragma once
// Reading the texts of COLLADA elements: numbers and names separated by any XML whitespace,
// read the same whatever the locale.
#include <tinyxml.h>

#include <cstdint>
#include <string_view>

#include "core/str.h"

namespace FW51::dae {

constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the whitespace-separated words of a text; a null text has none.
class TWords {
 public:
  explicit TWords(const char* text) : mAt(text ? text : "") {}
  // The next word; false at the end.
  bool Next(std::string_view& word);

 private:
  const char* mAt;
};

// The number a word starts with; 0 when it starts with none or the number is out of range.
float ParseFloat(std::string_view word);
int ParseInt(std::string_view word);
// The same for a whole text (an attribute); missing: the fallback.
float ParseFloatText(const char* text, float fallback);
int ParseIntText(const char* text, int fallback);
// True when the text (an attribute) is a finite decimal number, stored in value.
bool ReadNumberText(const char* text, float& value);

// Words of the text up to `limit`; stops early at the limit.
int64_t CountWords(const char* text, int64_t limit);

// Attribute text, "" when missing.
inline const char* Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}
// An element's text, "" when it has none.
inline const char* Text(const TiXmlElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}
// A reference ("#id"): the text without its first character, whatever it is.
str Reference(const char* text);

// Walks the children of an element with a name, in document order.
class TChildren {
 public:
  TChildren(const TiXmlElement* parent, const char* name) : mParent(parent), mName(name) {}
  class iterator {
   public:
    iterator(const TiXmlElement* at, const char* name) : mAt(at), mName(name) {}
    const TiXmlElement* operator*() const { return mAt; }
    iterator& operator++() {
      mAt = mAt->NextSiblingElement(mName);
      return *this;
    }
    bool operator!=(const iterator& other) const { return mAt != other.mAt; }

   private:
    const TiXmlElement* mAt;
    const char* mName;
  };
  iterator begin() const { return {mParent ? mParent->FirstChildElement(mName) : nullptr, mName}; }
  iterator end() const { return {nullptr, mName}; }

 private:
  const TiXmlElement* mParent;
  const char* mName;
};

inline const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}

}  // namespace FW51::dae
