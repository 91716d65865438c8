/*
 * Reads a whole file into a string under a size limit, parses JSON text with jsoncpp and looks up
 * members without failing on values of the wrong kind. LoadJsonFile runs the reader and then the
 * parser and turns a failure of either into a null value. JsonText relies on JsonMember in the
 * same way, so a missing member simply fails the string check. Nothing is kept between calls.
 */
#include "services/json_reader.h"

#include <exception>
#include <memory>

#include "core/file.h"

namespace {

constexpr int kMaxNesting = 64;
constexpr int kMaxDataFileBytes = 1 << 20;

}  // namespace

bool ParseJsonText(std::string_view text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  // jsoncpp reports nesting deeper than stackLimit by throwing, so the catch below turns that into
  // the same false as a syntax error.
  builder["stackLimit"] = kMaxNesting;
  std::string errors;
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadFileText(const FW51::str& path, std::string& out, int maxBytes) {
  FW51::TFile file;
  if (!file.Open(path)) return false;
  const int length = file.GetLength();
  if (length < 0 || length > maxBytes) return false;
  std::string text(static_cast<size_t>(length), '\0');
  // An empty file skips the read and succeeds with empty text. A short read is a failure, and out
  // is touched only after everything has worked.
  if (length > 0 && file.Read(text.data(), static_cast<unsigned>(length)) != length) return false;
  out = std::move(text);
  return true;
}

Json::Value LoadJsonFile(const FW51::str& path) {
  std::string text;
  Json::Value value;
  if (!ReadFileText(path, text, kMaxDataFileBytes) || !ParseJsonText(text, value)) {
    // A failed parse may leave value partly filled, so a fresh null is returned instead.
    return Json::Value();
  }
  return value;
}

// The result refers into object or to jsoncpp's shared null, so it must not outlive object.
const Json::Value& JsonMember(const Json::Value& object, const char* name) {
  if (!object.isObject()) return Json::Value::nullSingleton();
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  return member ? *member : Json::Value::nullSingleton();
}

FW51::str JsonText(const Json::Value& object, const char* name) {
  const Json::Value& value = JsonMember(object, name);
  if (!value.isString()) return FW51::str();
  const char* begin = nullptr;
  const char* end = nullptr;
  value.getString(&begin, &end);
  return FW51::str(begin, static_cast<int>(end - begin));
}
