/*
 * Turns one console command into a call of a Lua function and sends back what the call traced.
 * ProcessCommand drives it: it answers the no-op itself, offers the command to the command sets in
 * the order they were added, and otherwise has TCallReader split the text into a name and literal
 * values. The name is looked up in the window script's state before RunCall pushes the values and
 * makes the call. The branches that answer here end with finish, because the server holds back
 * later commands until it gets that marker.
 */
#include "platform/lua_console/command_server.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/format.h"
#include "platform/lua_console/my_lua_server.h"
#include "core/system.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

constexpr const char kNoopCommand[] = "#noop";
constexpr const char kNotACall[] = "Command %s is not a valid Lua function call";
constexpr const char kNotFound[] = "Lua function not found";

// Reads the text of a console call left to right.
class TCallReader {
 public:
  explicit TCallReader(std::string_view text) : text(text) {}

  // Succeeds only when the call uses up the whole text: after f() in "f() g()" the position stands
  // on g, short of the end, and the result is none.
  std::optional<TLuaCall> Read() {
    TLuaCall call;
    SkipSpace();
    if (!ReadName(call.function)) return std::nullopt;
    SkipSpace();
    if (!Take('(')) return std::nullopt;
    SkipSpace();
    // The empty list is settled before the loop, so a literal must follow each comma; in "f(1,)"
    // ReadLiteral meets the closing parenthesis and fails.
    if (!Take(')')) {
      do {
        SkipSpace();
        TLuaLiteral value;
        if (!ReadLiteral(value)) return std::nullopt;
        call.arguments.push_back(std::move(value));
        SkipSpace();
      } while (Take(','));
      if (!Take(')')) return std::nullopt;
    }
    SkipSpace();
    if (Take(';')) SkipSpace();
    if (at != text.size()) return std::nullopt;
    return call;
  }

 private:
  static bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
  }
  static bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
  }
  static bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

  // Past the end this gives a zero byte, so callers can look ahead without a bounds check.
  char Peek(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
  bool Take(char c) {
    if (Peek() != c || at >= text.size()) return false;
    ++at;
    return true;
  }
  void SkipSpace() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }

  bool ReadName(std::string& name) {
    if (!IsNameStart(Peek())) return false;
    const size_t start = at;
    while (at < text.size() && IsNameChar(text[at])) ++at;
    name.assign(text.substr(start, at - start));
    return true;
  }

  bool ReadLiteral(TLuaLiteral& value) {
    const char c = Peek();
    if (c == '"' || c == '\'') return ReadString(value);
    // A minus or a point starts a number only before a digit or a point: -.5 goes to ReadNumber,
    // while -x and --1 fall through to ReadName and fail there.
    if (IsDigit(c) || ((c == '-' || c == '.') && (IsDigit(Peek(1)) || Peek(1) == '.'))) {
      return ReadNumber(value);
    }
    std::string word;
    if (!ReadName(word)) return false;
    if (word == "nil") {
      value = std::monostate{};
    } else if (word == "true" || word == "false") {
      value = word == "true";
    } else {
      return false;
    }
    return true;
  }

  // A numeral as Lua reads one (the C library's conversion), with an optional minus sign.
  bool ReadNumber(TLuaLiteral& value) {
    size_t end = at;
    if (text[end] == '-') ++end;
    // Gathers what could belong to one numeral, a sign only after e or E, so that strtod has to
    // account for all of it. For 1..2 the run is four characters, strtod stops after "1.", and the
    // call is refused.
    while (end < text.size() && (IsNameChar(text[end]) || text[end] == '.' ||
                                 ((text[end] == '+' || text[end] == '-') &&
                                  (text[end - 1] == 'e' || text[end - 1] == 'E')))) {
      ++end;
    }
    const std::string numeral(text.substr(at, end - at));
    char* stop = nullptr;
    const double number = std::strtod(numeral.c_str(), &stop);
    if (stop != numeral.c_str() + numeral.size()) return false;
    at = end;
    value = number;
    return true;
  }

  // A quoted string with Lua's escapes; a line break inside it ends the call as invalid.
  bool ReadString(TLuaLiteral& value) {
    const char quote = text[at++];
    std::string out;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == quote) {
        value = std::move(out);
        return true;
      }
      if (c == '\n' || c == '\r') return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at >= text.size()) return false;
      const char e = text[at++];
      // The two tables run in parallel: n is at index 3 of kFrom, and index 3 of kTo is the line
      // feed.
      static constexpr std::string_view kFrom = "abfnrtv";
      static constexpr std::string_view kTo = "\a\b\f\n\r\t\v";
      if (const size_t i = kFrom.find(e); i != std::string_view::npos) {
        out.push_back(kTo[i]);
      } else if (IsDigit(e)) {
        int code = e - '0';
        // Up to three decimal digits form one byte: \104 goes 1, 10, 104, while \300 ends above
        // 255 and is refused.
        for (int n = 1; n < 3 && IsDigit(Peek()); ++n) code = code * 10 + (text[at++] - '0');
        if (code > 255) return false;
        out.push_back(static_cast<char>(code));
      } else {
        out.push_back(e);  // \\, \", \' and the rest stand for themselves
      }
    }
    return false;
  }

  std::string_view text;
  size_t at = 0;
};

void PushLiteral(lua_State* state, const TLuaLiteral& value) {
  if (const bool* b = std::get_if<bool>(&value)) {
    lua_pushboolean(state, *b ? 1 : 0);
  } else if (const double* d = std::get_if<double>(&value)) {
    lua_pushnumber(state, *d);
  } else if (const std::string* s = std::get_if<std::string>(&value)) {
    // The length goes along, so a zero byte written as \0 stays inside the string.
    lua_pushlstring(state, s->data(), s->size());
  } else {
    lua_pushnil(state);
  }
}

TWindowScript* WindowScript() {
  TWindowManager* manager = TWindowManager::GetInstance();
  return manager ? manager->GetScript() : nullptr;
}

// Leaves the Lua stack as it was; a global that holds something other than a function, such as a
// number, counts as not found.
bool IsGlobalFunction(lua_State* state, const std::string& name) {
  lua_getglobal(state, name.c_str());
  const bool found = lua_isfunction(state, -1);
  lua_pop(state, 1);
  return found;
}

// Runs the call and answers the first kMaxReplyBytes of the trace lines it wrote, each with
// its line end. Lines past the limit are dropped, so a chatty call never stalls.
std::string RunCall(TScript& script, const TLuaCall& call) {
  std::string captured;
  TSystem::TDebugOutHook capture([&captured](std::string_view line) {
    // The line end counts towards the limit too: a 254-byte line fills it exactly with its line
    // end, a 299-byte one is cut to 255 and gets none.
    const size_t limit = TCommandServer::kMaxReplyBytes;
    if (captured.size() >= limit) return;
    captured.append(line.substr(0, limit - captured.size()));
    if (captured.size() < limit) captured.push_back('\n');
  });
  lua_State* state = script.GetLuaState();
  lua_checkstack(state, static_cast<int>(call.arguments.size()) + 1);
  lua_getglobal(state, call.function.c_str());
  for (const TLuaLiteral& argument : call.arguments) PushLiteral(state, argument);
  script.RunFunction(static_cast<int>(call.arguments.size()), 0);
  return captured;
}

}  // namespace

std::optional<TLuaCall> ParseLuaCall(std::string_view text) { return TCallReader(text).Read(); }

void TCommandServer::AddCommandSet(TCommandSet* set) {
  if (set) commandSets.push_back(set);
}

void TCommandServer::RemoveCommandSet(TCommandSet* set) {
  commandSets.erase(std::remove(commandSets.begin(), commandSets.end(), set), commandSets.end());
}

void TCommandServer::ProcessCommand(const str& command) {
  MyLuaServer* server = MyLuaServer::GetInstance();
  auto reply = [server](const str& text) {
    if (server) server->sendMessage(text.c_str());
  };
  auto finish = [server] {
    if (server) server->finishSending();
  };
  if (command == str(kNoopCommand)) return finish();
  // The copy lets a handler add or remove sets without upsetting this loop.
  for (TCommandSet* set : std::vector<TCommandSet*>(commandSets)) {
    if (set->HandleCommand(command)) return;
  }

  const std::string text(command.c_str(), static_cast<size_t>(command.ByteLength()));
  const std::optional<TLuaCall> call =
      text.empty() || text[0] == '#' ? std::nullopt : ParseLuaCall(text);
  if (!call) {
    // The command is an argument of the format, not the format, so 100%d(1) is echoed as typed.
    reply(Format(kNotACall, command));
    return finish();
  }
  TWindowScript* script = WindowScript();
  lua_State* state = script ? script->GetLuaState() : nullptr;
  if (!state || !IsGlobalFunction(state, call->function)) {
    reply(kNotFound);
    return finish();
  }
  const std::string output = RunCall(*script, *call);
  // A call that traced nothing sends no message, since sendMessage skips empty text; the client
  // then gets just the end marker.
  reply(str(output.c_str()));
  finish();
}

}  // namespace FW51
