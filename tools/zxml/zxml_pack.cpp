// kxzxml: packs an XML file into the engine's ZXML container, or (-d) unpacks one.
//   kxzxml [-d] <input> <output>
// A packed file is checked first (well-formed for the engine's XML reader, not too deep) and the
// written container is read back and compared. Exit status: 0 done, 1 failed, 2 usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/xml_document.h"
#include "core/zxml.h"

namespace {

constexpr const char* kUsage =
    "usage: kxzxml [-d] <input> <output>\n"
    "  packs an XML file into a ZXML container; -d unpacks a container into its XML text\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "kxzxml: %s\n", message.c_str());
  return 1;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// False unless every byte reached the file.
bool WriteWhole(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good();
}

int Pack(const std::string& input, const std::string& output) {
  std::string text;
  if (!ReadWhole(input, text)) return Fail("cannot read " + input);
  if (text.empty()) return Fail(input + " is empty");
  if (text.size() > FW51::kZxmlMaxUnpackedSize) return Fail(input + " is too large to pack");
  if (text.find('\0') != std::string::npos) return Fail(input + " holds a NUL byte");
  FW51::TXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error()) {
    return Fail(input + ": not readable XML (error " + std::to_string(document.GetErrorId()) +
                ", " + document.ErrorDesc() + ", line " + std::to_string(document.ErrorRow()) +
                ")");
  }
  std::string container = FW51::PackZxml(text);
  if (container.empty()) return Fail("zlib could not pack " + input);
  if (!WriteWhole(output, container)) return Fail("cannot write " + output);
  std::string written, unpacked;
  if (!ReadWhole(output, written) || !FW51::UnpackZxml(written.data(), written.size(), unpacked) ||
      unpacked != text) {
    return Fail(output + " does not read back as " + input);
  }
  return 0;
}

int Unpack(const std::string& input, const std::string& output) {
  std::string container, text;
  if (!ReadWhole(input, container)) return Fail("cannot read " + input);
  if (!FW51::UnpackZxml(container.data(), container.size(), text)) {
    return Fail(input + " is not a readable ZXML container");
  }
  if (!WriteWhole(output, text)) return Fail("cannot write " + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) return Pack(argv[1], argv[2]);
  if (argc == 4 && std::string_view(argv[1]) == "-d") return Unpack(argv[2], argv[3]);
  std::fputs(kUsage, stderr);
  return 2;
}
