#pragma once
// Reading the online services' JSON: replies, manifests and the promotional data files.
#include <json/json.h>

#include <string>
#include <string_view>

#include "core/str.h"

// Parses JSON text with comments allowed and nesting limited; false, out unspecified, when it
// does not parse.
bool ParseJsonText(std::string_view text, Json::Value& out);
// The whole file read through the file layer (a downloaded copy of a data file first); false
// when it cannot be opened or read, or holds more than maxBytes.
bool ReadFileText(const FW51::str& path, std::string& out, int maxBytes);
// A data file parsed as JSON; null when it is missing, larger than 1 MiB or does not parse.
Json::Value LoadJsonFile(const FW51::str& path);

// The object's member of that name; null when the value is no object or has no such member.
const Json::Value& JsonMember(const Json::Value& object, const char* name);
// The object's string member of that name; "" when it is not a string.
FW51::str JsonText(const Json::Value& object, const char* name);
