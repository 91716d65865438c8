/*
 * Replaces "<key>" marks in Lua source in one pass from left to right, tracking whether the
 * current position is in code, in a quoted string or in a line comment. Fill builds a new string
 * and uses EscapeString for a value inside quotes and IsNumericExpression to admit one in code.
 * Inserted text goes straight to the output and is not scanned, so it can neither change the
 * context nor be filled again.
 */
#include "services/lua_template.h"

#include <cstdio>

namespace lua_template {
namespace {

enum class TContext { kCode, kString, kComment };

constexpr std::string_view kExpressionCharacters = "0123456789+-., \t{}";

}  // namespace

std::string EscapeString(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'' || c == '"') {
      escaped.push_back('\\');
      escaped.push_back(c);
    } else if (u < 0x20 || u == 0x7F) {
      // Three digits always, so that a digit after it stays a digit.
      char code[5];
      // A newline followed by "1" gives \0101, which Lua reads as \010 and then "1"; the shorter
      // \101 would be the letter "e".
      std::snprintf(code, sizeof code, "\\%03u", static_cast<unsigned>(u));
      escaped.append(code);
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

bool IsNumericExpression(std::string_view value) {
  if (value.find_first_not_of(" \t") == std::string_view::npos) return false;
  if (value.find_first_not_of(kExpressionCharacters) != std::string_view::npos) return false;
  // Each minus sign passes the character set, but two together would start a comment and swallow
  // the rest of the line.
  if (value.find("--") != std::string_view::npos) return false;
  int depth = 0;
  for (const char c : value) {
    if (c == '{') ++depth;
    // Testing after each brace refuses "}{", whose braces balance in number but not in order.
    if (c == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

bool HasPlaceholder(std::string_view source) {
  const size_t open = source.find('<');
  const size_t close = source.find('>');
  return open != std::string_view::npos && close != std::string_view::npos && open < close;
}

void Fill(std::string& source, const TValues& values, bool firstOnly) {
  std::string out;
  out.reserve(source.size());
  TContext context = TContext::kCode;
  char quote = 0;
  bool done = false;
  size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (context == TContext::kComment) {
      if (c == '\n') context = TContext::kCode;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '<' && !done) {
      const size_t close = source.find('>', i + 1);
      if (close != std::string::npos) {
        // The key runs to the nearest ">". In "x < y and y > z" it would be " y and y ", which
        // names no value, so the "<" is copied like any other character.
        const auto found = values.find(std::string_view(source).substr(i + 1, close - i - 1));
        if (found != values.end()) {
          const std::string& value = found->second;
          if (context == TContext::kString) {
            out += EscapeString(value);
          } else if (IsNumericExpression(value)) {
            out += value;
          } else {
            // A refused placeholder is copied whole and stepped over. With firstOnly it still
            // counts as the one place, so later ones are left alone too.
            out.append(source, i, close - i + 1);
          }
          i = close + 1;
          done = firstOnly;
          continue;
        }
      }
    }
    out.push_back(c);
    ++i;
    if (context == TContext::kString) {
      // The character after a backslash is copied without being looked at, so an escaped quote
      // does not end the string.
      if (c == '\\' && i < source.size()) {
        out.push_back(source[i]);
        ++i;
      } else if (c == quote || c == '\n') {
        context = TContext::kCode;
      }
    } else if (c == '\'' || c == '"') {
      context = TContext::kString;
      quote = c;
    } else if (c == '-' && i < source.size() && source[i] == '-') {
      // Only the first "-" has been copied; the comment branch copies the second on the next turn.
      context = TContext::kComment;
    }
  }
  source = std::move(out);
}

}  // namespace lua_template
