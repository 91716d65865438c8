#include "game/testing/reach_scan_cpp_test_support.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "game/testing/reach_scan_lua_test_support.h"

namespace reach_scan {

namespace {

// A C++ text with its comments and literals blanked out, and its string literals by where they
// start.
struct TCppText {
  std::string code;
  std::vector<std::pair<size_t, std::string>> literals;
};

TCppText ScanCpp(const std::string& text) {
  TCppText out{text, {}};
  std::string& code = out.code;
  const auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < std::min(to, code.size()); ++k)
      if (code[k] != '\n') code[k] = ' ';
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      const size_t end = std::min(text.find('\n', i), text.size());
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t found = text.find("*/", i + 2);
      const size_t end = found == std::string::npos ? text.size() : found + 2;
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "R\"") == 0 && (i == 0 || !IsNameChar(text[i - 1]))) {
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open + 1);
      const size_t stop = end == std::string::npos ? text.size() : end;
      out.literals.emplace_back(i, text.substr(open + 1, stop - open - 1));
      const size_t next = end == std::string::npos ? text.size() : end + close.size();
      blank(i, next);
      i = next;
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      const size_t from = i;
      std::string value;
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      ++i;
      blank(from, i);
      if (quote == '"') out.literals.emplace_back(from, value);
    } else if (IsNameChar(text[i])) {
      // A whole name or number, so that a quote inside 1'000 or u8"" is read right.
      while (i < text.size() && IsNameChar(text[i])) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// The bracket closing the one at open (one past it), or the end.
size_t Close(const std::string& code, size_t open) {
  const char opener = code[open];
  const char closer = opener == '(' ? ')' : opener == '{' ? '}' : ']';
  int level = 0;
  for (size_t i = open; i < code.size(); ++i) {
    if (code[i] == opener) ++level;
    if (code[i] == closer && --level == 0) return i + 1;
  }
  return code.size();
}

// Where the statement holding pos starts.
size_t StatementStart(const std::string& code, size_t pos) {
  const size_t found = code.find_last_of(";{}", pos == 0 ? 0 : pos - 1);
  return found == std::string::npos || found >= pos ? 0 : found + 1;
}

// Where the statement holding pos ends: its ";" outside brackets, or the end.
size_t StatementEnd(const std::string& code, size_t pos) {
  int level = 0;
  for (size_t i = pos; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '{' || c == '[') ++level;
    if (c == ')' || c == '}' || c == ']') {
      if (level == 0) return i;
      --level;
    }
    if (c == ';' && level == 0) return i;
  }
  return code.size();
}

// The names of the code in [from, to), each with where it starts.
template <class F>
void ForEachWord(const std::string& code, size_t from, size_t to, F&& f) {
  size_t i = from;
  while (i < to) {
    if (IsNameStart(code[i]) && (i == 0 || !IsNameChar(code[i - 1]))) {
      size_t j = i;
      while (j < to && IsNameChar(code[j])) ++j;
      f(std::string_view(code).substr(i, j - i), i);
      i = j;
    } else {
      ++i;
    }
  }
}

size_t SkipSpaces(const std::string& code, size_t i) {
  while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
  return i;
}

bool HasWord(const std::string& code, size_t from, size_t to, std::string_view word) {
  bool found = false;
  ForEachWord(code, from, to, [&](std::string_view w, size_t) { found = found || w == word; });
  return found;
}

bool IsConstantName(std::string_view word) {
  return word.size() > 1 && word[0] == 'k' && std::isupper(static_cast<unsigned char>(word[1]));
}

// The runners of C++ by name, each with the places of the arguments it takes its text from.
using TCppRunners = std::map<std::string, std::set<size_t>>;

// The functions of C++ that run Lua text, open a window file, fetch a global or a table's field
// to call it, with the argument they take it from; a function that hands its own parameter to
// one of them there is a runner too.
const TCppRunners kCppTextRunners = {{"DoLuaString", {0}}, {"RunStringInWindow", {1}}};
const TCppRunners kCppFileRunners = {{"RunScriptInWindow", {1}}, {"RunScript", {0}}};
const TCppRunners kCppFetchRunners = {{"lua_getglobal", {1}}, {"lua_getfield", {2}}};
const TCppRunners kCppFieldRunners = {{"GetFunction", {0}}};

// A call of a runner: where it stands, its arguments' brackets and the arguments it takes its
// text from.
struct TRunnerCall {
  size_t at;
  size_t open;
  size_t close;
  const std::set<size_t>* handed;
};

// The global table's index in the Lua API: a read of a field of it reads a global.
constexpr const char kGlobalsIndex[] = "LUA_GLOBALSINDEX";

std::vector<TRunnerCall> RunnerCalls(const TCppText& cpp, const TCppRunners& runners) {
  std::vector<TRunnerCall> calls;
  ForEachWord(cpp.code, 0, cpp.code.size(), [&](std::string_view word, size_t at) {
    const auto runner = runners.find(std::string(word));
    if (runner == runners.end()) return;
    const size_t open = SkipSpaces(cpp.code, at + word.size());
    if (open >= cpp.code.size() || cpp.code[open] != '(') return;
    const size_t close = Close(cpp.code, open);
    // A field read of another table fetches no global.
    if (word == "lua_getfield" && !HasWord(cpp.code, open, close, kGlobalsIndex)) return;
    calls.push_back({at, open, close, &runner->second});
  });
  return calls;
}

// The arguments in the brackets [open, close), each as [from, to).
std::vector<std::pair<size_t, size_t>> Arguments(const std::string& code, size_t open,
                                                 size_t close) {
  std::vector<std::pair<size_t, size_t>> out;
  int level = 0;
  size_t from = open + 1;
  for (size_t k = open + 1; k + 1 < close; ++k) {
    const char c = code[k];
    if (c == '(' || c == '{' || c == '[') ++level;
    if (c == ')' || c == '}' || c == ']') --level;
    if (c == ',' && level == 0) {
      out.emplace_back(from, k);
      from = k + 1;
    }
  }
  // A literal stands blanked out: an argument of blanks is one.
  if (close > open + 2) out.emplace_back(from, close - 1);
  return out;
}

// Whether the code in [from, to) reads a global by a key pushed before: lua_rawget or
// lua_gettable of the global table.
bool ReadsAGlobal(const TCppText& cpp, size_t from, size_t to) {
  static const TCppRunners reads = {{"lua_rawget", {}}, {"lua_gettable", {}}};
  for (const TRunnerCall& read : RunnerCalls(cpp, reads)) {
    if (read.open >= from && read.close <= to &&
        HasWord(cpp.code, read.open, read.close, kGlobalsIndex))
      return true;
  }
  return false;
}

// Functions whose body hands one of their parameters to a call of handedTo, as the argument it
// takes its text from (and reads a global by a pushed key, when readsAGlobal): added to the
// runners with the place of that parameter.
void AddWrappers(const TCppText& cpp, const TCppRunners& handedTo, TCppRunners& runners,
                 bool readsAGlobal = false) {
  const std::vector<TRunnerCall> calls = RunnerCalls(cpp, handedTo);
  if (calls.empty()) return;
  static const std::set<std::string> notFunctions = {"if",    "for",    "while", "switch",
                                                     "catch", "return", "sizeof"};
  const std::string& code = cpp.code;
  ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
    const size_t open = SkipSpaces(code, at + word.size());
    if (open >= code.size() || code[open] != '(' || notFunctions.count(std::string(word))) return;
    const size_t close = Close(code, open);
    size_t body = SkipSpaces(code, close);
    if (code.compare(body, 5, "const") == 0) body = SkipSpaces(code, body + 5);
    if (body >= code.size() || code[body] != '{') return;
    const size_t end = Close(code, body);
    if (readsAGlobal && !ReadsAGlobal(cpp, body, end)) return;
    std::map<std::string, size_t> params;
    for (const auto& [from, to] : Arguments(code, open, close)) {
      std::string last;
      ForEachWord(code, from, std::min(code.find('=', from), to),
                  [&](std::string_view w, size_t) { last = w; });
      if (!last.empty()) params.emplace(last, params.size());
    }
    for (const TRunnerCall& call : calls) {
      if (call.open < body || call.close > end) continue;
      const auto arguments = Arguments(code, call.open, call.close);
      for (const size_t handed : *call.handed) {
        if (handed >= arguments.size()) continue;
        ForEachWord(code, arguments[handed].first, arguments[handed].second,
                    [&](std::string_view w, size_t) {
                      const auto param = params.find(std::string(w));
                      if (param != params.end()) runners[std::string(word)].insert(param->second);
                    });
      }
    }
  });
}

// The class whose member function holds pos: the definition's first line, at the line's start,
// names it before "::".
std::string OwnerClass(const std::string& code, size_t pos) {
  size_t line = code.rfind('\n', pos);
  while (line != std::string::npos && line > 0) {
    const size_t start = line + 1;
    const char c = code[start];
    if (c == '}') return {};
    if (IsNameStart(c)) {
      const size_t end = std::min(code.find('\n', start), code.size());
      const size_t colons = code.find("::", start);
      if (colons == std::string::npos || colons > end) return {};
      std::string name;
      ForEachWord(code, start, colons, [&](std::string_view w, size_t) { name = w; });
      return name;
    }
    line = code.rfind('\n', line - 1);
  }
  return {};
}

// Where the function holding pos begins: its definition's first line, at the line's start.
size_t FunctionStart(const std::string& code, size_t pos) {
  size_t line = code.rfind('\n', pos);
  while (line != std::string::npos && line > 0) {
    const char c = code[line + 1];
    if (IsNameStart(c) || c == '}') return line + 1;
    line = code.rfind('\n', line - 1);
  }
  return 0;
}

// The bracket "{" that opens the block holding pos, or npos at a file's top; a namespace's
// block holds nothing of its own.
size_t BlockStart(const std::string& code, size_t pos) {
  int level = 0;
  for (size_t k = pos; k-- > 0;) {
    if (code[k] == '}') ++level;
    if (code[k] != '{' || level-- > 0) continue;
    level = 0;
    const size_t start = StatementStart(code, k);
    if (!HasWord(code, start, k, "namespace")) return k;
  }
  return std::string::npos;
}

// Whether the block opened at open is a function's body or a block inside one.
bool IsCodeBlock(const std::string& code, size_t open) {
  const size_t before = code.find_last_not_of(" \t\n", open == 0 ? 0 : open - 1);
  if (before == std::string::npos || before >= open) return false;
  if (code[before] == ')') return true;
  std::string word;
  ForEachWord(code, StatementStart(code, open), open, [&](std::string_view w, size_t at) {
    if (at + w.size() == before + 1) word = w;
  });
  static const std::set<std::string> openers = {"const", "override", "noexcept", "else",
                                                "do",    "try",      "mutable",  "final"};
  return openers.count(word) > 0;
}

// The first top-level place of c in [from, to) (a "::" is no ":"), or to.
size_t FindTopLevel(const std::string& code, size_t from, size_t to, char c) {
  int level = 0;
  for (size_t k = from; k < to; ++k) {
    const char here = code[k];
    if (here == '(' || here == '{' || here == '[') ++level;
    if (here == ')' || here == '}' || here == ']') --level;
    if (level != 0 || here != c) continue;
    if (c == ':' && ((k + 1 < to && code[k + 1] == ':') || (k > from && code[k - 1] == ':')))
      continue;
    if (c == '+' && ((k + 1 < to && (code[k + 1] == '+' || code[k + 1] == '=')) ||
                     (k > from && code[k - 1] == '+')))
      continue;
    return k;
  }
  return to;
}

// Gathers the texts handed to runners: of the argument a runner takes its text from, its
// literals, the constants it names (resolved in the scope and file where they are named, or the
// files that file includes) and the values of the local variables it names; a concatenation
// is one text, and a choice (a ? b : c) hands either value, not its condition.
class TCppHanding {
 public:
  TCppHanding(const std::vector<TSourceText>& files, const std::vector<TCppText>& cpps,
              const std::function<std::string(const TCppText&, size_t)>& ownerType)
      : files(files), cpps(cpps), ownerType(ownerType) {}

  void Runners(const TCppRunners& runners, ERunner kind) {
    for (size_t f = 0; f < cpps.size(); ++f) {
      const TCppText& cpp = cpps[f];
      for (const TRunnerCall& call : RunnerCalls(cpp, runners)) {
        const std::string owner = ownerType(cpp, call.at);
        const auto arguments = Arguments(cpp.code, call.open, call.close);
        for (const size_t argument : *call.handed) {
          if (argument >= arguments.size()) continue;
          const auto [from, to] = arguments[argument];
          for (std::string& text : Texts(f, from, to, 0))
            handed.push_back({std::move(text), owner, kind});
        }
      }
    }
  }

  const std::vector<THanded>& Result() const { return handed; }

 private:
  // A constant's definition: where its name and its value stand.
  struct TDefinition {
    size_t at;
    size_t from;
    size_t to;
  };

  // The texts the expression [from, to) of file f may hold.
  std::vector<std::string> Texts(size_t f, size_t from, size_t to, int depth) {
    if (depth > kMaxDepth) return {};
    const std::string& code = cpps[f].code;
    const size_t choice = FindTopLevel(code, from, to, '?');
    if (choice < to) {
      const size_t second = FindTopLevel(code, choice + 1, to, ':');
      std::vector<std::string> out = Texts(f, choice + 1, second, depth);
      if (second < to) {
        for (std::string& text : Texts(f, second + 1, to, depth)) out.push_back(std::move(text));
      }
      return out;
    }
    const size_t plus = FindTopLevel(code, from, to, '+');
    if (plus < to) {
      std::vector<std::string> out;
      const std::vector<std::string> heads = Texts(f, from, plus, depth);
      const std::vector<std::string> tails = Texts(f, plus + 1, to, depth);
      for (const std::string& head : heads.empty() ? std::vector<std::string>{""} : heads) {
        for (const std::string& tail : tails.empty() ? std::vector<std::string>{""} : tails)
          out.push_back(head + tail);
      }
      return out;
    }
    std::vector<std::string> out;
    for (const auto& [at, value] : cpps[f].literals)
      if (at >= from && at < to) out.push_back(value);
    ForEachWord(code, from, to, [&](std::string_view w, size_t at) {
      const size_t after = SkipSpaces(code, at + w.size());
      const bool member = at > 0 && (code[at - 1] == '.' || code[at - 1] == '>' ||
                                     (code[at - 1] == ':' && at > 1 && code[at - 2] == ':'));
      const bool callee = after < code.size() && code[after] == '(';
      const bool scope = code.compare(after, 2, "::") == 0;
      if (callee || scope) return;
      const std::vector<std::string> texts = IsConstantName(w)
                                                 ? ConstantTexts(f, std::string(w), at, depth)
                                             : member ? std::vector<std::string>()
                                                      : VariableTexts(f, std::string(w), at, depth);
      out.insert(out.end(), texts.begin(), texts.end());
    });
    return out;
  }

  // The values given to the local variable of that name before pos, in its function: its
  // initializer or assignments ("name = ..."), or the range it runs over.
  std::vector<std::string> VariableTexts(size_t f, const std::string& name, size_t pos, int depth) {
    const std::string& code = cpps[f].code;
    std::vector<std::string> out;
    ForEachWord(code, FunctionStart(code, pos), pos, [&](std::string_view w, size_t at) {
      if (w != name || (at > 0 && (code[at - 1] == '.' || code[at - 1] == '>'))) return;
      const size_t k = SkipSpaces(code, at + w.size());
      // "==" and "::" give it nothing.
      if (k + 1 >= code.size() || code[k + 1] == code[k]) return;
      const bool assigned = code[k] == '=';
      const bool ranged = code[k] == ':' && HasWord(code, StatementStart(code, at), at, "for");
      if (!assigned && !ranged) return;
      for (std::string& text : Texts(f, k + 1, StatementEnd(code, k + 1), depth + 1))
        out.push_back(std::move(text));
    });
    return out;
  }

  // The texts of the constant of that name named at pos in file f: its definition in the
  // innermost block there that holds pos, else one outside any function there, else one in a
  // file f includes.
  std::vector<std::string> ConstantTexts(size_t f, const std::string& name, size_t pos, int depth) {
    const std::string& code = cpps[f].code;
    const TDefinition* best = nullptr;
    size_t bestScope = 0;
    const TDefinition* outer = nullptr;
    for (const TDefinition& definition : Definitions(f, name)) {
      const size_t open = BlockStart(code, definition.at);
      if (open == std::string::npos || !IsCodeBlock(code, open)) {
        if (!outer) outer = &definition;
        continue;
      }
      if (open < pos && Close(code, open) > pos && (!best || open >= bestScope)) {
        best = &definition;
        bestScope = open;
      }
    }
    if (!best) best = outer;
    if (best) return Texts(f, best->from, best->to, depth + 1);
    for (const size_t included : Includes(f)) {
      std::vector<std::string> out;
      for (const TDefinition& definition : Definitions(included, name)) {
        const size_t open = BlockStart(cpps[included].code, definition.at);
        if (open != std::string::npos && IsCodeBlock(cpps[included].code, open)) continue;
        for (std::string& text : Texts(included, definition.from, definition.to, depth + 1))
          out.push_back(std::move(text));
      }
      if (!out.empty()) return out;
    }
    return {};
  }

  // The definitions of constants in file f by name: a const or constexpr name given a value.
  const std::vector<TDefinition>& Definitions(size_t f, const std::string& name) {
    const auto [it, added] = definitions.try_emplace(f);
    if (added) {
      std::map<std::string, std::vector<TDefinition>>& byName = it->second;
      const std::string& code = cpps[f].code;
      ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
        if (!IsConstantName(word)) return;
        size_t k = SkipSpaces(code, at + word.size());
        while (k < code.size() && code[k] == '[') k = SkipSpaces(code, Close(code, k));
        const bool assigned =
            k + 1 < code.size() && ((code[k] == '=' && code[k + 1] != '=') || code[k] == '{');
        const size_t start = StatementStart(code, at);
        if (!assigned ||
            !(HasWord(code, start, at, "const") || HasWord(code, start, at, "constexpr")))
          return;
        const size_t from = code[k] == '{' ? k : k + 1;
        byName[std::string(word)].push_back({at, from, StatementEnd(code, k + 1)});
      });
    }
    const auto found = it->second.find(name);
    static const std::vector<TDefinition> none;
    return found == it->second.end() ? none : found->second;
  }

  // The product files file f includes ("#include "path""), and the ones they include.
  const std::vector<size_t>& Includes(size_t f) {
    const auto [it, added] = includes.try_emplace(f);
    std::vector<size_t>& out = it->second;
    if (!added) return out;
    const auto direct = [&](size_t of) {
      std::vector<size_t> found;
      const std::string& text = files[of].text;
      static constexpr std::string_view kInclude = "#include \"";
      for (size_t at = text.find(kInclude); at != std::string::npos;
           at = text.find(kInclude, at + 1)) {
        const size_t from = at + kInclude.size();
        const size_t to = text.find('"', from);
        if (to == std::string::npos) break;
        const std::string path = text.substr(from, to - from);
        for (size_t g = 0; g < files.size(); ++g) {
          const std::string& other = files[g].path;
          if (other == path || (other.size() > path.size() &&
                                other.compare(other.size() - path.size(), path.size(), path) == 0 &&
                                other[other.size() - path.size() - 1] == '/'))
            found.push_back(g);
        }
      }
      return found;
    };
    for (const size_t g : direct(f)) {
      out.push_back(g);
      for (const size_t h : direct(g)) out.push_back(h);
    }
    return out;
  }

  static constexpr int kMaxDepth = 4;
  const std::vector<TSourceText>& files;
  const std::vector<TCppText>& cpps;
  std::function<std::string(const TCppText&, size_t)> ownerType;
  std::map<size_t, std::map<std::string, std::vector<TDefinition>>> definitions;
  std::map<size_t, std::vector<size_t>> includes;
  std::vector<THanded> handed;
};

}  // namespace

std::vector<std::string> CppStrings(const std::string& text) {
  std::vector<std::string> out;
  for (auto& [at, value] : ScanCpp(text).literals) out.push_back(value);
  return out;
}

std::vector<THanded> ReadCpp(const std::vector<TSourceText>& cppFiles, TSources& sources) {
  std::vector<TCppText> cpps;
  for (const TSourceText& file : cppFiles) cpps.push_back(ScanCpp(file.text));

  const auto runners = [&](const TCppRunners& base, bool fetch = false) {
    TCppRunners found = base;
    const auto size = [&] {
      size_t n = 0;
      for (const auto& [name, handed] : found) n += handed.size() + 1;
      return n;
    };
    for (size_t before = 0; before != size();) {
      before = size();
      for (const TCppText& cpp : cpps) {
        AddWrappers(cpp, TCppRunners(found), found);
        // A function that pushes its parameter as the key of a read of the globals.
        if (fetch) AddWrappers(cpp, {{"lua_pushstring", {1}}}, found, true);
      }
    }
    return found;
  };
  // The window types of C++ classes: class -> window type.
  std::unordered_map<std::string, std::string> windowClasses;
  for (const TCppText& cpp : cpps) {
    const std::string& code = cpp.code;
    for (const auto& [at, value] : cpp.literals) {
      const size_t start = StatementStart(code, at);
      if (!HasWord(code, start, StatementEnd(code, at), "kTypeName")) continue;
      size_t found = std::string::npos;
      for (const char* key : {"class ", "struct "}) {
        const size_t k = code.rfind(key, at);
        if (k != std::string::npos && (found == std::string::npos || k > found)) found = k;
      }
      if (found == std::string::npos) continue;
      std::string name;
      ForEachWord(code, code.find(' ', found), code.find_first_of("{:;", found),
                  [&](std::string_view w, size_t) {
                    if (name.empty() && w != "final") name = w;
                  });
      if (!name.empty()) windowClasses[name] = value;
    }
  }
  // The texts C++ hands to runners of Lua and of files (with the window type whose code runs
  // them), the globals it fetches and the fields it fetches from tables handed to it; a name in
  // any other text calls and opens nothing.
  TCppHanding handing(cppFiles, cpps, [&](const TCppText& cpp, size_t at) {
    const auto type = windowClasses.find(OwnerClass(cpp.code, at));
    return type == windowClasses.end() ? std::string() : type->second;
  });
  handing.Runners(runners(kCppTextRunners), ERunner::kText);
  handing.Runners(runners(kCppFileRunners), ERunner::kFile);
  handing.Runners(runners(kCppFetchRunners, true), ERunner::kFetch);
  handing.Runners(runners(kCppFieldRunners), ERunner::kField);
  // What C++ registers: a global or a window type, as a call, a table row or a constant.
  for (const TCppText& cpp : cpps) {
    for (const auto& [at, value] : cpp.literals)
      if (IsName(value)) sources.registrable.insert(value);
  }
  // Windows of a registered type that C++ makes itself, outside the type's own Create.
  for (const TCppText& cpp : cpps) {
    const std::string& code = cpp.code;
    ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
      const auto type = windowClasses.find(std::string(word));
      if (type == windowClasses.end()) return;
      const size_t before = at >= 12 ? at - 12 : 0;
      const std::string_view lead = std::string_view(code).substr(before, at - before);
      const size_t after = at + word.size();
      bool made = lead.find("new ") != std::string_view::npos ||
                  lead.find("make_unique<") != std::string_view::npos ||
                  lead.find("make_shared<") != std::string_view::npos;
      if (code.compare(after, 10, "::Create()") == 0) {
        const size_t next = SkipSpaces(code, after + 10);
        made = next < code.size() && code[next] != '{' && (at == 0 || code[at - 1] != '&') &&
               code.compare(next, 5, "const") != 0;
      }
      if (!made) return;
      const size_t from = at >= 160 ? at - 160 : 0;
      const std::string own = std::string(word) + "::Create(";
      if (code.substr(from, at - from).find(own) != std::string::npos) return;
      sources.placed.insert(type->second);
    });
  }

  return handing.Result();
}

}  // namespace reach_scan
