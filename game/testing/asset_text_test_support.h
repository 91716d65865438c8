#pragma once
// Test support of the known-bad copies of the bundle's files: a setup's element moved by its
// name and attributes, whatever else its line says, and a level's layout replaced, so that a
// case keeps its meaning while the bundle's own floors change.
#include <cstring>
#include <regex>
#include <string>

namespace asset_text {

// The first element of the name in the XML text given the attributes (name="value" ...): each
// takes the place of the element's own value of that name, or joins the element. False, the
// text unchanged, where there is no such element or no attribute is given.
inline bool SetAttributes(std::string& text, const std::string& element,
                          const std::string& attributes) {
  const std::string opening = "<" + element;
  size_t open = text.find(opening);
  // The name whole: "<snackstation" is not "<snackstation2".
  while (open != std::string::npos && open + opening.size() < text.size() &&
         std::strchr(" \t\r\n/>", text[open + opening.size()]) == nullptr)
    open = text.find(opening, open + 1);
  if (open == std::string::npos) return false;
  const size_t close = text.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = text.substr(open, close - open);
  const std::regex pair(R"re(([A-Za-z_][\w-]*)="([^"]*)")re");
  bool any = false;
  for (auto it = std::sregex_iterator(attributes.begin(), attributes.end(), pair);
       it != std::sregex_iterator(); ++it) {
    any = true;
    const std::string name = (*it)[1];
    const std::string value = (*it)[2];
    // The value between the quotes after the name, the name whole.
    std::smatch own;
    if (std::regex_search(tag, own, std::regex("\\s" + name + "=\"([^\"]*)\""))) {
      tag.replace(static_cast<size_t>(own.position(1)), static_cast<size_t>(own.length(1)), value);
    } else {
      const size_t end = tag.back() == '/' ? tag.size() - 1 : tag.size();
      tag.insert(end, " " + name + "=\"" + value + "\"");
    }
  }
  if (!any) return false;
  text.replace(open, close - open, tag);
  return true;
}

// The level's layout replaced by the one given; false, the text unchanged, where it has none.
inline bool ReplaceLayout(std::string& text, const std::string& layout) {
  const size_t open = text.find("<layout>");
  const size_t close = text.find("</layout>");
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const size_t from = open + std::strlen("<layout>");
  text.replace(from, close - from, layout);
  return true;
}

}  // namespace asset_text
