// The post-settings reply, downloaded from the maker's site into "user:postsettings.xml": the
// input is served as that file and read the way the engine decides whether to report.
#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "core/file.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "platform/post_settings.h"

using namespace FW51;

namespace {

constexpr const char* kReplyFile = "user:postsettings.xml";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  AddMemoryFile(kReplyFile, bytes.data(), static_cast<unsigned>(bytes.size()));
  (void)IsPostMetricsDisabled();
  AddMemoryFile(kReplyFile, nullptr, 0);

  // A switch that is off for good is off on every day; one that is off until a date is off on
  // the days before it. Parsed as the engine parses (TinyXML alone may step past the end of
  // a text that ends inside a UTF-8 sequence).
  TXmlDocument document;
  document.Parse(bytes.c_str());
  const bool early = IsPostMetricsDisabled(document, 19700101);
  const bool late = IsPostMetricsDisabled(document, 99991231);
  if (late && !early) __builtin_trap();
  return 0;
}
