// The climb's whole table from the logs of the climb bench's processes (bench/climb_table runs
// one a restaurant and one for the bonus day): their rows of days, joined in the order of the
// files, printed as one Markdown table and checked against the climb's rules.
// Usage: climb_check [--some] <log>...   Exits 1 when a log cannot be read or holds no row, or
// when a row is one it cannot read, of no day of the climb (a restaurant or player unknown, a day
// outside 1-10, no player's scores) or of a day given before, each named; or, without --some,
// when the table lacks a story day, the bonus day or a player's scores on one of them; else 2
// when a rule of the climb breaks, else 0. With --some, a table of some days, a rule that no row
// measures does not break.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/testing/climb_table_test_support.h"

namespace {

constexpr int kUnreadable = 1;
constexpr int kRuleBroken = 2;
constexpr const char* kSomeDays = "--some";

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool some = argc > 1 && std::strcmp(argv[1], kSomeDays) == 0;
  if (some) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: climb_check [%s] <log>...\n", kSomeDays);
    return kUnreadable;
  }
  std::vector<app_test::TClimbDayRow> rows;
  // Each day read, by name, and the log it came from.
  std::map<std::string, const char*> read;
  int failed = 0;
  for (int file = first; file < argc; ++file) {
    const char* log = argv[file];
    std::ifstream in(log);
    if (!in) {
      std::fprintf(stderr, "climb_check: cannot open %s\n", log);
      ++failed;
      continue;
    }
    const size_t before = rows.size();
    for (std::string line; std::getline(in, line);) {
      if (!app_test::IsClimbRowLine(line)) continue;
      const std::optional<app_test::TClimbDayRow> row = app_test::ParseClimbRowLine(line);
      if (!row) {
        std::fprintf(stderr, "climb_check: a row of days it cannot read in %s: %s\n", log,
                     line.c_str());
        ++failed;
      } else if (const std::string fault = app_test::ClimbRowFault(*row); !fault.empty()) {
        std::fprintf(stderr, "climb_check: a row of no day of the climb in %s (%s): %s\n", log,
                     fault.c_str(), line.c_str());
        ++failed;
      } else if (const auto [day, added] = read.emplace(row->Name(), log); !added) {
        std::fprintf(stderr, "climb_check: %s given twice (in %s, again in %s): %s\n",
                     row->Name().c_str(), day->second, log, line.c_str());
        ++failed;
      } else {
        rows.push_back(*row);
      }
    }
    if (rows.size() == before) {
      std::fprintf(stderr, "climb_check: no row of days in %s\n", log);
      ++failed;
    }
  }
  if (!some) {
    const std::vector<std::string> missing = app_test::MissingFromClimb(rows);
    if (!missing.empty()) {
      std::string list;
      for (const std::string& day : missing) list += (list.empty() ? "" : ", ") + day;
      std::fprintf(stderr, "climb_check: the table lacks %s (%s for a table of some days)\n",
                   list.c_str(), kSomeDays);
      ++failed;
    }
  }
  app_test::PrintClimbDays(rows);
  std::printf("\nThe climb's rules:\n");
  int broken = 0;
  for (const app_test::TClimbRule& rule : app_test::ClimbCheck(rows)) {
    std::printf("- %s\n", rule.line.c_str());
    broken += rule.broken ? 1 : 0;
  }
  std::fflush(stdout);
  if (failed > 0) return kUnreadable;
  if (broken > 0) {
    std::fprintf(stderr, "climb_check: %d rule%s of the climb broken\n", broken,
                 broken == 1 ? "" : "s");
    return kRuleBroken;
  }
  return 0;
}
