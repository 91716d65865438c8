// XML documents from files: the input is loaded as a file (plain XML or a ZXML container) into
// the engine's TinyXML document and into the small XML tree, and printed again. Three checks
// beyond "no crash": the same text packed into a container loads to the same document; the depth
// scan that guards TinyXML's recursion never sees less nesting than TinyXML builds.
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "core/xml_node.h"
#include "core/zxml.h"

using namespace FW51;

namespace {

constexpr const char* kPlainName = "fuzz/input.xml";
constexpr const char* kPackedName = "fuzz/packed.xml";

int ElementDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    deepest = std::max(deepest, ElementDepth(child));
  }
  return node->ToElement() ? deepest + 1 : deepest;
}

void Walk(TXmlNode& node) {
  str name, value;
  TXmlNode* child = nullptr;
  node.ResetAttributeIterator();
  while (node.NextAttribute(name, value)) {
    if (static_cast<size_t>(value.ByteLength()) != std::strlen(value.c_str())) __builtin_trap();
  }
  node.ResetChildIterator();
  while (node.NextChild(name, child)) Walk(*child);
  (void)node.GetText().Length();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // Trace lines (from the small tree) are not what is tested.
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool isContainer = IsZxml(bytes.data(), bytes.size());

  AddMemoryFile(kPlainName, bytes.data(), static_cast<unsigned>(bytes.size()));
  TXmlDocument plain;
  plain.LoadFileByName(kPlainName);
  const str printed = TXmlDocument::PrintToString(plain);

  // The same text in a container must give the same document.
  const std::string container = PackZxml(bytes);
  AddMemoryFile(kPackedName, container.data(), static_cast<unsigned>(container.size()));
  TXmlDocument packed;
  packed.LoadFileByName(kPackedName);
  if (!isContainer) {
    if (packed.GetErrorId() != plain.GetErrorId()) __builtin_trap();
    if (!(TXmlDocument::PrintToString(packed) == printed)) __builtin_trap();
  }

  TXmlNode tree;
  tree.ParseFile(kPlainName);
  Walk(tree);
  TXmlNode packedTree;
  packedTree.ParseFile(kPackedName);
  Walk(packedTree);

  AddMemoryFile(kPlainName, nullptr, 0);
  AddMemoryFile(kPackedName, nullptr, 0);

  // TinyXML unguarded on a padded copy (inputs here are too small to exhaust the stack): the
  // elements it builds are never nested deeper than the scan says.
  std::string text(bytes.c_str());
  text.append(8, '\0');
  for (TiXmlEncoding encoding :
       {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
    const int scanned = ScanTinyXmlDepth(text.c_str(), encoding, INT_MAX);
    TiXmlDocument raw;
    raw.Parse(text.c_str(), nullptr, encoding);
    if (ElementDepth(&raw) > scanned) __builtin_trap();
  }
  return 0;
}
