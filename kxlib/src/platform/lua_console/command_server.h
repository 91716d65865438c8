#pragma once
// What the remote Lua console does with a command: command sets may take it first; otherwise it
// must be one call of a global Lua function of the window script with literal arguments, which
// is called through the Lua C API (never compiled as Lua source), and the trace lines it writes
// are the reply. Replies go through the console server (MyLuaServer::GetInstance).
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/str.h"

namespace FW51 {

// A handler of console commands of its own.
class TCommandSet {
 public:
  virtual ~TCommandSet() = default;
  // True when the set took the command; it then owes the client its reply and the end-of-reply
  // marker (MyLuaServer::finishSending), now or later.
  virtual bool HandleCommand(const str& command) = 0;
};

// A literal argument of a console call: nil, a boolean, a number or a string.
using TLuaLiteral = std::variant<std::monostate, bool, double, std::string>;

struct TLuaCall {
  std::string function;
  std::vector<TLuaLiteral> arguments;
};

// Reads "name(arguments)": a global function's name and literal arguments (numbers, quoted
// strings with Lua's escapes, true, false, nil) separated by commas, optionally followed by
// one ";". None for anything else, such as two calls or an expression.
std::optional<TLuaCall> ParseLuaCall(std::string_view text);

class TCommandServer {
 public:
  // Trace output kept as the reply of one call.
  static constexpr size_t kMaxReplyBytes = 255;

  // The set is asked before the Lua call, after the sets added earlier; not owned.
  void AddCommandSet(TCommandSet* set);
  void RemoveCommandSet(TCommandSet* set);

  // "#noop" ends the reply at once; a command a set takes is the set's; anything else is run
  // as a Lua call. The reply is a message (when there is text) and the end-of-reply marker.
  void ProcessCommand(const str& command);

 private:
  std::vector<TCommandSet*> commandSets;
};

}  // namespace FW51
