#pragma once
// Filling placeholders "<key>" of built-in Lua source templates with values from downloaded
// data, so that no value can change what the source does. Each place is filled by where it
// stands: inside a quoted Lua string the value becomes string content (quotes, backslashes and
// control characters escaped); in code only a number or a table of numbers passes (digits,
// signs, ".", ",", blanks and balanced braces, no "--") and another value leaves the
// placeholder as it is, which makes the template unusable; in a comment nothing is filled.
#include <map>
#include <string>
#include <string_view>

namespace lua_template {

// Key (without the angle brackets) -> value text.
using TValues = std::map<std::string, std::string, std::less<>>;

// Fills every placeholder of the source that names a key of the values; with firstOnly only
// the first placeholder found that names one.
void Fill(std::string& source, const TValues& values, bool firstOnly = false);
// The value as the content of a quoted Lua string.
std::string EscapeString(std::string_view value);
// The value may stand in code: a number or a table of numbers.
bool IsNumericExpression(std::string_view value);
// The first "<" and the first ">" both occur, the "<" first: a placeholder is left.
bool HasPlaceholder(std::string_view source);

}  // namespace lua_template
