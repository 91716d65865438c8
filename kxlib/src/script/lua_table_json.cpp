// JSON text of Lua values (TLuaTable::ToJson, TLuaTable::FromJson).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/system.h"
#include "script/lua_stack_guard.h"
#include "script/lua_table.h"

namespace FW51 {
namespace {

constexpr const char* kSelfContained = "TLuaTable::ToJson: a table contains itself";
constexpr const char* kTooDeepToWrite = "TLuaTable::ToJson: tables nested deeper than %d";
constexpr const char* kUnreadable = "TLuaTable::FromJson: %s at byte %d";
// Replaces a \u escape of half a surrogate pair.
constexpr unsigned kReplacementCharacter = 0xFFFD;

// Stack slots a level of nesting needs at most (a table, a key, a value, a copy).
constexpr int kSlotsPerLevel = 4;

// -?digits(.digits)?([eE][+-]?digits)?: a text written unquoted. Lua reads more texts as
// numbers (hexadecimal, "inf", "nan", surrounding blanks); those stay strings.
bool IsJsonNumberText(std::string_view text) {
  // Walks the text once with i as the cursor, and each run of digits needs at least one. "-1.5e3"
  // passes; "1.", ".5" and "1e" fail on a missing run, and "0x10" fails because "x10" is left over
  // at the end.
  size_t i = 0;
  const auto digits = [&text, &i] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr struct {
    char raw;
    const char* escaped;
  } kEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\t', "\\t"},
                  {'\n', "\\n"}, {'\f', "\\f"},  {'\r', "\\r"}};
  out.push_back('"');
  for (const char c : text) {
    const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [c](const auto& e) { return e.raw == c; });
    if (escape != std::end(kEscapes)) {
      out.append(escape->escaped);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[(c >> 4) & 0xF]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// The view points into memory owned by Lua and holds only while the string stays referenced there.
// lua_tolstring turns a number into a string in place, so numbers go through NumberText instead.
std::string_view StringAt(lua_State* state, int index) {
  size_t length = 0;
  const char* text = lua_tolstring(state, index, &length);
  return std::string_view(text, length);
}

// The text Lua gives a number, taken from a copy so the value itself stays a number.
std::string NumberText(lua_State* state, int index) {
  lua_pushvalue(state, index);
  std::string text(StringAt(state, -1));
  lua_pop(state, 1);
  return text;
}

// Write and WriteTable call each other once per level of nesting and append to the same out. After
// a failure out holds a partial text, which ToJson throws away.
class TJsonWriter {
 public:
  explicit TJsonWriter(lua_State* state) : mState(state) {}

  // Appends the value at the (absolute) index; false on a table that contains itself or nests
  // too deep, with the trace line in error.
  bool Write(int index, int depth) {
    // The index must be absolute because the table writers push keys and values, which would shift
    // what a negative index means.
    switch (lua_type(mState, index)) {
      case LUA_TBOOLEAN:
        out.append(lua_toboolean(mState, index) ? "true" : "false");
        return true;
      case LUA_TNUMBER:
        // JSON has no infinities or NaN.
        out.append(std::isfinite(lua_tonumber(mState, index)) ? NumberText(mState, index) : "null");
        return true;
      case LUA_TSTRING: {
        const std::string_view text = StringAt(mState, index);
        // The Lua string "12" is written as 12 without quotes, so FromJson reads it back as a
        // number.
        if (IsJsonNumberText(text)) {
          out.append(text);
        } else {
          AppendEscaped(out, text);
        }
        return true;
      }
      case LUA_TTABLE:
        return WriteTable(index, depth);
      default:
        // Functions, userdata and threads have no JSON form, but writing null keeps their key or
        // position in the output.
        out.append("null");
        return true;
    }
  }

  std::string out;
  str error;

 private:
  bool WriteTable(int index, int depth) {
    // The pointer serves as the table's identity. Only the tables now being written are in mPath,
    // so a table that two fields share is written twice without an error, while one that is
    // reached from inside itself is refused.
    const void* table = lua_topointer(mState, index);
    if (std::find(mPath.begin(), mPath.end(), table) != mPath.end()) {
      error = kSelfContained;
      return false;
    }
    // The outermost table has depth 0, so 64 nested levels are written and the 65th is refused. A
    // Lua stack that cannot grow gives the same message.
    if (depth >= TLuaTable::kMaxJsonDepth || !lua_checkstack(mState, kSlotsPerLevel)) {
      error = Format(kTooDeepToWrite, TLuaTable::kMaxJsonDepth);
      return false;
    }
    mPath.push_back(table);
    // Element 1 alone decides the form: {1, 2, x = 3} is written as an array without x, and {[2] =
    // 5} as an object with the key "2".
    lua_rawgeti(mState, index, 1);
    const bool isArray = !lua_isnil(mState, -1);
    lua_pop(mState, 1);
    const bool written = isArray ? WriteArray(index, depth) : WriteObject(index, depth);
    mPath.pop_back();
    return written;
  }

  // Elements 1, 2, ... up to the first nil.
  bool WriteArray(int index, int depth) {
    out.append("[ ");
    for (int i = 1;; ++i) {
      lua_rawgeti(mState, index, i);
      if (lua_isnil(mState, -1)) {
        lua_pop(mState, 1);
        break;
      }
      if (i > 1) out.append(", ");
      // The element was just pushed, so the height of the stack is its absolute index.
      const bool written = Write(lua_gettop(mState), depth + 1);
      // Popped before the result is looked at, so a failure leaves the stack balanced too.
      lua_pop(mState, 1);
      if (!written) return false;
    }
    out.append(" ]");
    return true;
  }

  // Every pair in traversal order; number keys as their text, other keys that are no strings
  // as "".
  bool WriteObject(int index, int depth) {
    out.append("{ ");
    bool first = true;
    // A nil key makes lua_next start at the first pair.
    lua_pushnil(mState);
    while (lua_next(mState, index) != 0) {
      if (!first) out.append(", ");
      first = false;
      const int keyIndex = lua_gettop(mState) - 1;
      switch (lua_type(mState, keyIndex)) {
        case LUA_TSTRING:
          AppendEscaped(out, StringAt(mState, keyIndex));
          break;
        case LUA_TNUMBER:
          // The key must stay a number: converting it in place would make the next lua_next look
          // for a string key that the table does not have.
          AppendEscaped(out, NumberText(mState, keyIndex));
          break;
        default:
          AppendEscaped(out, "");
          break;
      }
      out.push_back(':');
      if (!Write(lua_gettop(mState), depth + 1)) {
        // Drops the key and the value, since the loop is left early.
        lua_pop(mState, 2);
        return false;
      }
      // Only the value goes; lua_next needs the key on top to find the next pair.
      lua_pop(mState, 1);
    }
    out.append(" }");
    return true;
  }

  lua_State* mState;
  std::vector<const void*> mPath;  // the tables being written, outermost first
};

// Writes one to four bytes, the first carrying the length and the top bits and the others six bits
// each. U+00E9 gives 0xC3 0xA9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads one JSON value onto the stack. Values under construction stay pushed, so after a fault
// the top of the stack is the last thing begun.
class TJsonReader {
 public:
  // Only a view is kept, so the text has to outlive the reader.
  TJsonReader(lua_State* state, std::string_view text) : mState(state), mText(text) {}

  // On success exactly one value has been pushed and the blanks after it are skipped, so the array
  // and object readers can test for a comma or a closing bracket at once.
  bool ReadValue(int depth) {
    SkipSpace();
    if (AtEnd()) return Fail("no value");
    const char c = mText[mPos];
    bool read = false;
    if (c == '"') {
      read = ReadString();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      read = ReadNumber();
    } else if (c == '[' || c == '{') {
      if (depth >= TLuaTable::kMaxJsonDepth || !lua_checkstack(mState, kSlotsPerLevel)) {
        return Fail("nesting too deep");
      }
      read = c == '[' ? ReadArray(depth) : ReadObject(depth);
    } else {
      read = ReadLiteral();
    }
    if (read) SkipSpace();
    return read;
  }

  const char* failure = "";
  size_t GetPosition() const { return mPos; }

 private:
  bool AtEnd() const { return mPos >= mText.size(); }
  bool Fail(const char* what) {
    failure = what;
    return false;
  }

  // Also skips vertical tabs and form feeds, which JSON itself does not count as blanks.
  void SkipSpace() {
    while (!AtEnd() &&
           std::string_view(" \t\n\v\f\r").find(mText[mPos]) != std::string_view::npos) {
      ++mPos;
    }
  }

  // Consumes c when it comes next.
  bool Take(char c) {
    if (AtEnd() || mText[mPos] != c) return false;
    ++mPos;
    return true;
  }

  bool ReadLiteral() {
    static constexpr struct {
      std::string_view word;
      bool value;
    } kLiterals[] = {{"true", true}, {"false", false}, {"null", false}};
    for (const auto& literal : kLiterals) {
      if (mText.substr(mPos, literal.word.size()) != literal.word) continue;
      mPos += literal.word.size();
      // null reads as false, so that a key holding it stays in its table.
      lua_pushboolean(mState, literal.value ? 1 : 0);
      return true;
    }
    return Fail("unknown value");
  }

  bool ReadNumber() {
    const size_t start = mPos;
    Take('-');
    const auto digits = [this] {
      const size_t first = mPos;
      while (!AtEnd() && mText[mPos] >= '0' && mText[mPos] <= '9') ++mPos;
      return mPos > first;
    };
    const bool whole = digits();
    // One of the two digit runs is enough: "1." reads as 1 and "-.5" as -0.5, but a lone "-"
    // fails.
    const bool fraction = Take('.') && digits();
    if (!whole && !fraction) return Fail("bad number");
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!digits()) return Fail("bad number");
    }
    const std::string_view text = mText.substr(start, mPos - start);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      // from_chars leaves value unchanged when the number does not fit a double. strtod gives the
      // nearest answer, infinity for 1e999 and 0 for 1e-999, and needs the copy because the view
      // is not zero-terminated.
      value = std::strtod(std::string(text).c_str(), nullptr);
    } else if (error != std::errc() || end != text.data() + text.size()) {
      return Fail("bad number");
    }
    lua_pushnumber(mState, value);
    return true;
  }

  // Four hexadecimal digits of a \u escape.
  bool ReadHex4(unsigned& code) {
    // mPos never passes the end of the text, so the unsigned difference cannot wrap.
    if (mText.size() - mPos < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = mText[mPos++];
      const int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
      if (digit < 0) return false;
      code = (code << 4) | static_cast<unsigned>(digit);
    }
    return true;
  }

  // After "\u": one character; a surrogate pair gives one character, half of one U+FFFD.
  bool ReadUnicodeEscape(std::string& out) {
    unsigned code = 0;
    if (!ReadHex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      const size_t afterHigh = mPos;
      unsigned low = 0;
      if (Take('\\') && Take('u') && ReadHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      } else {
        mPos = afterHigh;
        code = kReplacementCharacter;
      }
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      code = kReplacementCharacter;
    }
    AppendUtf8(out, code);
    return true;
  }

  // Expects the opening quote at mPos, which both callers have checked. The text is gathered in a
  // local string, so a fault inside it pushes nothing.
  bool ReadString() {
    static constexpr struct {
      char letter;
      char character;
    } kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                    {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    ++mPos;  // the opening quote
    std::string text;
    while (true) {
      if (AtEnd()) return Fail("unterminated string");
      const char c = mText[mPos++];
      if (c == '"') break;
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      if (AtEnd()) return Fail("unterminated string");
      const char letter = mText[mPos++];
      if (letter == 'u') {
        if (!ReadUnicodeEscape(text)) return Fail("bad \\u escape");
        continue;
      }
      const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                        [letter](const auto& e) { return e.letter == letter; });
      if (escape == std::end(kEscapes)) return Fail("bad escape");
      text.push_back(escape->character);
    }
    lua_pushlstring(mState, text.data(), text.size());
    return true;
  }

  bool ReadArray(int depth) {
    ++mPos;  // [
    lua_newtable(mState);
    SkipSpace();
    if (Take(']')) return true;
    for (int index = 1;; ++index) {
      // A comma must be followed by a value, so "[1,]" fails here on the closing bracket with 1
      // already stored.
      if (!ReadValue(depth + 1)) return false;
      // The element is on top and its table just below; storing it pops it, so the table is on top
      // again for the next round.
      lua_rawseti(mState, -2, index);
      if (Take(']')) return true;
      if (!Take(',')) return Fail("expected , or ]");
    }
  }

  bool ReadObject(int depth) {
    ++mPos;  // {
    lua_newtable(mState);
    SkipSpace();
    if (Take('}')) return true;
    while (true) {
      SkipSpace();
      if (AtEnd() || mText[mPos] != '"') return Fail("expected a key");
      if (!ReadString()) return false;
      SkipSpace();
      if (!Take(':')) return Fail("expected :");
      if (!ReadValue(depth + 1)) return false;
      // The stack holds table, key and value, and the store pops the last two. A key that occurs
      // twice keeps its later value.
      lua_rawset(mState, -3);
      if (Take('}')) return true;
      if (!Take(',')) return Fail("expected , or }");
    }
  }

  lua_State* mState;
  std::string_view mText;
  size_t mPos = 0;
};

}  // namespace

str TLuaTable::ToJson() const {
  lua_State* state = GetState();
  if (!state) return str();
  // Removes the pushed value on every return below, whether writing succeeded or not.
  TLuaStackGuard restore(state);
  if (!lua_checkstack(state, kSlotsPerLevel)) return str();
  Push();
  TJsonWriter writer(state);
  if (!writer.Write(lua_gettop(state), 0)) {
    TSystem::DebugOut(writer.error);
    return str();
  }
  return str(writer.out.data(), static_cast<int>(writer.out.size()));
}

TLuaTable* TLuaTable::FromJson(lua_State* state, const str& text, bool* parsed) {
  TLuaStackGuard restore(state);
  lua_checkstack(state, kSlotsPerLevel);
  // Stays on top when the reader fails before pushing anything, so there is an empty table to
  // wrap. After a success it lies under the value read, and the guard removes both.
  lua_newtable(state);
  TJsonReader reader(state, std::string_view(text.c_str(), static_cast<size_t>(text.ByteLength())));
  const bool read = reader.ReadValue(0);
  if (!read) {
    TSystem::DebugOut(Format(kUnreadable, reader.failure, static_cast<int>(reader.GetPosition())));
  }
  if (parsed) *parsed = read;
  // The wrapper takes the top of the stack before the guard's destructor resets the height. For
  // "[1, 2, x" the unfinished table is on top, so the caller gets {1, 2}.
  return new TLuaTable(state);
}

}  // namespace FW51
