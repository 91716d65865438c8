// String files: the input is loaded as a string file, plain and packed into a ZXML container
// (both must give the same table), then every label is looked up with arguments that name
// labels, numbers and percent signs, and the input itself is expanded as a text.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/zxml.h"

using namespace FW51;

namespace {

constexpr const char* kPlainName = "fuzz/strings.xml";
constexpr const char* kPackedName = "fuzz/strings.zxml";

void Check(const str& s) {
  if (static_cast<size_t>(s.ByteLength()) != std::strlen(s.c_str())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  AddMemoryFile(kPlainName, bytes.data(), static_cast<unsigned>(bytes.size()));
  TStringTable table;
  table.Load(kPlainName);

  const std::string container = PackZxml(bytes);
  AddMemoryFile(kPackedName, container.data(), static_cast<unsigned>(container.size()));
  TStringTable packed;
  packed.ClearAndLoad(kPackedName);
  if (!IsZxml(bytes.data(), bytes.size()) && packed.GetCount() != table.GetCount())
    __builtin_trap();
  AddMemoryFile(kPlainName, nullptr, 0);
  AddMemoryFile(kPackedName, nullptr, 0);

  const str arguments[] = {"%%", "%1%", "plain", "%x", "", "%LABEL%", "%"};
  const int count = sizeof arguments / sizeof arguments[0];
  // The labels of the seed files, with every argument count.
  for (const char* label : {"LABEL", "OTHER", "RICH", "LONE", "NOTEXT", "A", "C"}) {
    for (int n = 0; n <= count; ++n) Check(table.GetStringN(label, n, arguments));
  }
  const str text(bytes.c_str());
  Check(table.Expand(text, count, arguments));
  bool ok = true;
  Check(table.Expand(text, 2, arguments, &ok));
  Check(table.GetString(text, "a", "%2%"));
  // A sample of pieces of the input as labels.
  for (int i = 0, looked = 0; i < text.Length() && looked < 64; i += 7, ++looked) {
    Check(table.GetStringN(text.Mid(i, 9), i % (count + 1), arguments));
  }
  return 0;
}
